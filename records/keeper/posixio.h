// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Small helpers for the keeper's file work: failures in Italian words, a
// descriptor that closes itself, and the system calls that an interrupting
// signal must not turn into a failure.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include <sys/types.h>

// A record operation that failed: which file, and why, in words for the
// pupil. Nothing has been changed when one is thrown.
struct KeeperError
{
    std::string path;
    std::string reason;
};

std::string reasonFor(int error);
[[noreturn]] void fail(const std::string &path, int error);
[[noreturn]] void failBecause(const std::string &path, std::string reason);
// Something that exists in place of a record file and is not a plain file.
[[noreturn]] void failNotRegular(const std::string &path, mode_t mode);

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

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : fd(fd) { }
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd(other.release()) { }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd = other.release();
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release()
    {
        const int old = fd;
        fd = -1;
        return old;
    }
    // Closes, keeping errno as it was.
    void reset();

private:
    int fd = -1;
};

// "/srv/records//" as "/srv/records"; "/" stays.
std::string withoutTrailingSlashes(std::string path);

// Opens NAME in the directory DIR without following a symlink in its place
// and without waiting on a FIFO; the result is a plain file or an error.
Fd openRegularAt(int dir, const std::string &name, const std::string &path, int flags, mode_t mode = 0);

// Give 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes);
int syncFile(int fd);
