// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The referee's file work below the record directory: opening a plain file
// and nothing else in its place, and syncing it.
#pragma once

#include "fd.h"

#include <string>

#include <sys/types.h>

namespace referee {

// "/srv/records//" as "/srv/records"; "/" stays.
std::string withoutTrailingSlashes(std::string path);

// Opens NAME in the directory DIR without following a symlink in its place
// and without waiting on a FIFO; the result is a plain file, or Failure.
protocol::Fd openRegularAt(int dir, const std::string &name, const std::string &path, int flags, mode_t mode = 0);

// Gives 0 or the errno of the failure.
int syncFile(int fd);

} // namespace referee
