// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What both ends of the referee's socket need of POSIX: failures in Italian
// words for the pupil, whole writes, and system calls that an interrupting
// signal must not turn into a failure.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace protocol {

// ERROR (an errno) in words for the pupil.
std::string reasonFor(int error);

// Runs CALL again while it fails because a signal interrupted it.
template<typename Call>
auto retryInterrupted(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// Gives 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes);

} // namespace protocol
