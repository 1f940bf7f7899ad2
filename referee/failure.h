// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A record operation that failed: which file, and why, in words for the
// pupil. Nothing has been changed when one is thrown.
#pragma once

#include <string>

#include <sys/types.h>

namespace referee {

struct Failure
{
    std::string path;
    std::string reason;
};

[[noreturn]] void fail(const std::string &path, int error);
[[noreturn]] void failBecause(const std::string &path, std::string reason);
// Something that exists in place of a record file and is not a plain file.
[[noreturn]] void failNotRegular(const std::string &path, mode_t mode);

} // namespace referee
