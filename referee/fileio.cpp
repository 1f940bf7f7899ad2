// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fileio.h"

#include "failure.h"
#include "posixio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

using protocol::Fd;
using protocol::retryInterrupted;

void fail(const std::string &path, int error)
{
    // reasonFor turns the errno value into the reason text the pupil reads.
    throw Failure{path, protocol::reasonFor(error)};
}

void failBecause(const std::string &path, std::string reason)
{
    throw Failure{path, std::move(reason)};
}

void failNotRegular(const std::string &path, mode_t mode)
{
    // Directories and symlinks are reported through the EISDIR and ELOOP texts; anything else gets
    // a generic reason.
    if (S_ISDIR(mode))
        fail(path, EISDIR);
    if (S_ISLNK(mode))
        fail(path, ELOOP);
    failBecause(path, "non è un file regolare");
}

std::string withoutTrailingSlashes(std::string path)
{
    // The loop stops at one character, so "/" stays. An empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

Fd openRegularAt(int dir, const std::string &name, const std::string &path, int flags, mode_t mode)
{
    // O_NOFOLLOW makes a symlink in NAME's place fail. O_NONBLOCK keeps the open from waiting for
    // a FIFO's other end.
    Fd fd(retryInterrupted([&] { return ::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode); }));
    if (!fd.valid()) {
        // These errors can mean that something other than a plain file stands at NAME.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
            // Tell the pupil what stands there instead of a record file.
            struct stat st;
            // The entry itself is examined, not what a symlink points to.
            if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
                failNotRegular(path, st.st_mode);
        }
        fail(path, errno);
    }
    struct stat st;
    // The check uses the object actually opened, so a FIFO or device that opened without error is
    // still refused.
    if (::fstat(fd.get(), &st) != 0)
        fail(path, errno);
    if (!S_ISREG(st.st_mode))
        failNotRegular(path, st.st_mode);
    return fd;
}

int syncFile(int fd)
{
    // EINTR is retried; any other failure gives its errno.
    return retryInterrupted([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

} // namespace referee
