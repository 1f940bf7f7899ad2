// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "posixio.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string reasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "permesso negato";
    case ENOENT:
        return "file o directory inesistente";
    case ENOSPC:
        return "spazio esaurito sul dispositivo";
    case EDQUOT:
        return "quota disco superata";
    case EROFS:
        return "file system in sola lettura";
    case ENOTDIR:
        return "un componente del percorso non è una directory";
    case EISDIR:
        return "è una directory";
    // openRegularAt opens with O_NOFOLLOW, so a symlink in a record file's place fails with ELOOP;
    // failNotRegular also uses this code for a symlink.
    case ELOOP:
        return "è un collegamento simbolico";
    case EIO:
        return "errore di input/output";
    case ENAMETOOLONG:
        return "nome troppo lungo";
    case EFBIG:
        return "file troppo grande";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    case ENOMEM:
        return "memoria esaurita";
    // A socket: the service is stopped, or went away.
    case ECONNREFUSED:
        return "il servizio del record non è attivo";
    case ECONNRESET:
    case EPIPE:
        return "la comunicazione si è interrotta";
    case EAGAIN:
        return "il servizio del record è occupato";
    default:
        return "errore di sistema " + std::to_string(error);
    }
}

// Turns an errno into a KeeperError worded by reasonFor; it never returns.
void fail(const std::string &path, int error)
{
    throw KeeperError{path, reasonFor(error)};
}

void failBecause(const std::string &path, std::string reason)
{
    throw KeeperError{path, std::move(reason)};
}

// Picks the words by file type: a directory is reported as EISDIR and a symlink as ELOOP. Any
// other kind, such as a FIFO, a socket or a device, gets a plain reason.
void failNotRegular(const std::string &path, mode_t mode)
{
    if (S_ISDIR(mode))
        fail(path, EISDIR);
    if (S_ISLNK(mode))
        fail(path, ELOOP);
    failBecause(path, "non è un file regolare");
}

// A path made only of slashes, such as "///", ends as "/".
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void Fd::reset()
{
    if (fd >= 0) {
        // errno is put back so that a close on the way out of a failure does not replace the
        // failing call's errno before it is read.
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    fd = -1;
}

Fd openRegularAt(int dir, const std::string &name, const std::string &path, int flags, mode_t mode)
{
    Fd fd(retryInterrupted([&] { return ::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode); }));
    if (!fd.valid()) {
        // ELOOP, ENXIO and EISDIR may mean that something other than a plain file stands under
        // NAME. When fstatat confirms it, the error names that kind; otherwise errno is reported
        // as it stands.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
            // Tell the pupil what stands there instead of a record file.
            struct stat st;
            if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
                failNotRegular(path, st.st_mode);
        }
        fail(path, errno);
    }
    struct stat st;
    // The type is checked again on the open descriptor, which names the file actually opened even
    // if the name was replaced after openat.
    if (::fstat(fd.get(), &st) != 0)
        fail(path, errno);
    if (!S_ISREG(st.st_mode))
        failNotRegular(path, st.st_mode);
    return fd;
}

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        bytes.remove_prefix(size_t(written));
    }
    return 0;
}

int syncFile(int fd)
{
    // fsync is retried on EINTR like the other calls; the result is 0 or its errno.
    return retryInterrupted([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}
