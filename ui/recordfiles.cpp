// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files on a POSIX system.
//
// Every user of the machine plays with the same two files, often a whole
// class at once, so:
// - writers take an exclusive fcntl lock on a lock file beside the records,
//   readers a shared one; the kernel (or the NFS lock manager) drops it when
//   the process dies, so a crash never leaves the directory locked;
// - a record is never written in place: each file is written to a
//   temporary beside it, flushed, and renamed over the old one, so a reader
//   or a crash sees the old pair or the new one, never an empty or half
//   written file;
// - the two renames of a save are not one step, so the first one commits
//   the save: the temporaries are named so that whoever takes the lock next
//   can tell a committed save from one that never got there, and finishes
//   the first or throws the second away (finishInterruptedSaves);
// - nothing that is not a plain file is ever opened for writing or
//   followed: a symlink, a directory or a FIFO in place of a record is an
//   error, not something to write through.
#include "recordfiles.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral("dasmino.lock");

// The system's reason for a failure, in words for the player.
QString reasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case ENOENT:
        return QStringLiteral("file o directory inesistente");
    case ENOSPC:
        return QStringLiteral("spazio esaurito sul dispositivo");
    case EDQUOT:
        return QStringLiteral("quota disco superata");
    case EROFS:
        return QStringLiteral("file system in sola lettura");
    case ENOTDIR:
        return QStringLiteral("un componente del percorso non è una directory");
    case EISDIR:
        return QStringLiteral("è una directory");
    case ELOOP:
        return QStringLiteral("è un collegamento simbolico");
    case EIO:
        return QStringLiteral("errore di input/output");
    case ENAMETOOLONG:
        return QStringLiteral("nome troppo lungo");
    case EFBIG:
        return QStringLiteral("file troppo grande");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why something that exists is not usable as a record file.
QString notRegularReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return reasonFor(EISDIR);
    if (S_ISLNK(mode))
        return reasonFor(ELOOP);
    return QStringLiteral("non è un file regolare");
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw FileError{path, reasonFor(error)};
}

[[noreturn]] void failNotRegular(const QString &path, mode_t mode)
{
    throw FileError{path, notRegularReason(mode)};
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

int openFile(const QByteArray &path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path.constData(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes the descriptor keeping errno as it was before.
void closeQuietly(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// The directory of a file path, and the file's own name.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    QByteArray directory = withoutTrailingSlashes(path.left(slash));
    if (directory.isEmpty())
        directory = "/";
    return {directory, path.mid(slash + 1)};
}

// mkdir -p. Only the record directory itself is opened to every user:
// anyone must be able to create and rename files in it. No sticky bit, or a
// pupil could not replace a record stored by another.
void makeDirectory(const QString &reported, QByteArray path, bool recordDirectory)
{
    path = withoutTrailingSlashes(path);
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            fail(reported, ENOTDIR);
        return;
    }
    if (errno != ENOENT)
        fail(reported, errno);

    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0)
        makeDirectory(reported, path.left(slash), false);

    if (::mkdir(path.constData(), 0777) != 0) {
        const int error = errno;
        // Another player may have created it a moment ago.
        if (error == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return;
        fail(reported, error == EEXIST ? ENOTDIR : error);
    }
    if (!recordDirectory)
        return;
    // The umask has taken bits off; give them back.
    const int fd = openFile(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fail(reported, errno);
    if (::fchmod(fd, 0777) != 0) {
        closeQuietly(fd);
        fail(reported, errno);
    }
    ::close(fd);
}

// Opens the lock file, creating it open to every user. Gives -1 when a
// reader may go on without it: the directory cannot be written, so no
// record can change while the reader reads.
int openLockFile(const QString &path, bool exclusive)
{
    const QByteArray file = native(path);
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC; // O_NONBLOCK: a FIFO must not hang us
    int fd = openFile(file, O_RDWR | O_CREAT | O_EXCL | flags, 0666);
    if (fd >= 0) {
        if (::fchmod(fd, 0666) != 0) {
            closeQuietly(fd);
            fail(path, errno);
        }
        return fd;
    }
    int error = errno;
    if (error == EEXIST) {
        fd = openFile(file, O_RDWR | flags);
        if (fd >= 0)
            return fd;
        error = errno;
    }
    const bool readOnly = error == EACCES || error == EPERM || error == EROFS || error == ENOENT;
    if (exclusive || !readOnly)
        fail(path, error);

    fd = openFile(file, O_RDONLY | flags);
    if (fd >= 0)
        return fd;
    error = errno;
    if (error == ENOENT || error == EACCES || error == EPERM)
        return -1;
    fail(path, error);
}

// The temporaries of a save, in the directory of the files it replaces:
//   ".dasmino.txt.nuovo-Ab12Cd"               the first file of the save
//   ".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt"  each other file, naming the first
// Every temporary is complete and flushed before the first is renamed.
// From that rename on, the save is committed: a follower whose first
// temporary is gone is the new content of its file, even if its writer died
// before renaming it.
const QByteArray temporaryMarker = QByteArrayLiteral(".nuovo-");
constexpr qsizetype tokenLength = 6; // the XXXXXX of mkostemp

struct Temporary
{
    QByteArray target; // the name of the file it replaces
    QByteArray first;  // for a follower: the first temporary of its save
};

bool isToken(const QByteArray &token)
{
    if (token.size() != tokenLength)
        return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

QByteArray firstTemporaryName(const QByteArray &baseName, const QByteArray &token)
{
    return '.' + baseName + temporaryMarker + token;
}

QByteArray followerName(const QByteArray &baseName, const QByteArray &token, const QByteArray &firstBaseName)
{
    return firstTemporaryName(baseName, token) + '+' + firstBaseName;
}

// Reads a directory entry as one of our temporaries, or gives false.
bool parseTemporary(const QByteArray &name, Temporary *temporary)
{
    const qsizetype marker = name.indexOf(temporaryMarker);
    if (!name.startsWith('.') || marker < 2)
        return false;
    const QByteArray token = name.mid(marker + temporaryMarker.size(), tokenLength);
    const QByteArray rest = name.mid(marker + temporaryMarker.size() + tokenLength);
    if (!isToken(token) || (!rest.isEmpty() && (rest.size() < 2 || rest[0] != '+')))
        return false;
    temporary->target = name.mid(1, marker - 1);
    temporary->first = rest.isEmpty() ? QByteArray() : firstTemporaryName(rest.mid(1), token);
    return true;
}

bool exists(int directoryFd, const QByteArray &name, struct stat *st)
{
    return ::fstatat(directoryFd, name.constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether a save was committed and not finished: one for a writer to finish.
bool hasInterruptedSave(const QByteArray &directory)
{
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        Temporary temporary;
        struct stat st;
        if (parseTemporary(entry->d_name, &temporary) && !temporary.first.isEmpty()
            && !exists(::dirfd(dir), temporary.first, &st) && errno == ENOENT) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Puts in place what a dead writer committed and removes what it did not.
// Only under the exclusive lock: then no writer is halfway through a save.
void finishInterruptedSaves(const QByteArray &directory)
{
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    QList<std::pair<QByteArray, Temporary>> firsts;
    QList<std::pair<QByteArray, Temporary>> followers;
    while (const dirent *entry = ::readdir(dir)) {
        Temporary temporary;
        if (parseTemporary(entry->d_name, &temporary))
            (temporary.first.isEmpty() ? firsts : followers).append({entry->d_name, temporary});
    }
    // Followers first: while its first temporary is there, a follower is
    // not committed.
    for (const auto &[name, temporary] : std::as_const(followers)) {
        struct stat st;
        const bool committed = !exists(fd, temporary.first, &st);
        const bool replaceable = !exists(fd, temporary.target, &st) ? errno == ENOENT : S_ISREG(st.st_mode);
        if (!committed || !replaceable
            || ::renameat(fd, name.constData(), fd, temporary.target.constData()) != 0)
            ::unlinkat(fd, name.constData(), 0);
    }
    for (const auto &[name, temporary] : std::as_const(firsts))
        ::unlinkat(fd, name.constData(), 0);
    if (!firsts.isEmpty() || !followers.isEmpty())
        ::fsync(fd);
    ::closedir(dir);
}

// Opens and locks the lock file: gives the descriptor, or -1 for a reader
// that goes on without one (see openLockFile).
int acquireLock(const QString &directory, bool exclusive)
{
    const QString path = directory + u'/' + lockName;
    const int fd = openLockFile(path, exclusive);
    if (fd < 0)
        return fd;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        closeQuietly(fd);
        fail(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        failNotRegular(path, st.st_mode);
    }
    struct flock request = {};
    request.l_type = exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file
    while (::fcntl(fd, F_SETLKW, &request) != 0) {
        if (errno == EINTR)
            continue;
        closeQuietly(fd);
        fail(path, errno);
    }
    return fd;
}

// Gives 0 or the errno of the failure.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        data += written;
        left -= written;
    }
    return 0;
}

int syncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

PosixRecordFiles::PosixRecordFiles(QString directory) : directory(std::move(directory)) { }

PosixRecordFiles::~PosixRecordFiles()
{
    unlock();
}

QString PosixRecordFiles::windowsDirectory()
{
    return directory;
}

void PosixRecordFiles::lock(const QString &directory, bool exclusive)
{
    unlock();
    const QByteArray path = native(directory);
    makeDirectory(directory, path, true);
    lockFd = acquireLock(directory, exclusive);
    if (exclusive) {
        finishInterruptedSaves(path);
    } else if (hasInterruptedSave(path)) {
        // A writer died between its renames: finish its save before
        // reading, when we may write here, so as not to show its new score
        // beside the old name.
        unlock();
        try {
            lockFd = acquireLock(directory, true);
            finishInterruptedSaves(path);
        } catch (const FileError &) {
            // we read what there is
        }
        unlock();
        lockFd = acquireLock(directory, false);
    }
}

void PosixRecordFiles::unlock()
{
    // Closing the descriptor drops the lock. fcntl locks belong to the
    // process, so the lock file is never opened anywhere else meanwhile:
    // closing any descriptor of it would drop our lock too.
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
}

void PosixRecordFiles::ensureFile(const QString &path)
{
    const QByteArray file = native(path);
    for (int attempt = 0;; ++attempt) {
        struct stat st;
        if (::lstat(file.constData(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                failNotRegular(path, st.st_mode);
            return; // an existing record is never touched here
        }
        if (errno != ENOENT)
            fail(path, errno);

        const int fd = openFile(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Somebody else created it meanwhile: look at what it is.
            if (errno == EEXIST && attempt < 3)
                continue;
            fail(path, errno);
        }
        if (::fchmod(fd, 0644) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(file.constData());
            fail(path, error);
        }
        if (::close(fd) != 0)
            fail(path, errno);
        return;
    }
}

QByteArray PosixRecordFiles::readFile(const QString &path)
{
    const int fd = openFile(native(path), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        closeQuietly(fd);
        fail(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        failNotRegular(path, st.st_mode);
    }

    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            closeQuietly(fd);
            fail(path, errno);
        }
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    ::close(fd);
    return bytes;
}

void PosixRecordFiles::replaceFiles(const QList<FileContent> &files)
{
    if (files.isEmpty())
        return;
    struct Pending
    {
        QByteArray target;
        QByteArray directory;
        QByteArray baseName;
        QByteArray temporary;
    };
    QList<Pending> pending;

    // Refuse before anything is written: a record that is not a plain file
    // is never replaced, not even the other one of the pair.
    for (const FileContent &file : files) {
        Pending entry;
        entry.target = native(file.path);
        struct stat st;
        if (::lstat(entry.target.constData(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                failNotRegular(file.path, st.st_mode);
        } else if (errno != ENOENT) {
            fail(file.path, errno);
        }
        std::tie(entry.directory, entry.baseName) = splitPath(entry.target);
        pending.append(entry);
    }

    // Followers go first: a follower without its first temporary would
    // read as committed.
    auto discard = [&pending] {
        for (qsizetype i = pending.size() - 1; i >= 0; --i) {
            if (!pending[i].temporary.isEmpty())
                ::unlink(pending[i].temporary.constData());
        }
    };

    // Write and flush every new file before the first rename.
    const Pending &first = pending.first();
    QByteArray token;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        Pending &entry = pending[i];
        const bool follower = i > 0 && entry.directory == first.directory;
        int fd;
        if (follower) {
            entry.temporary = entry.directory + '/' + followerName(entry.baseName, token, first.baseName);
            fd = openFile(entry.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } else {
            // In another directory a file cannot be finished for a dead
            // writer: its temporary is only ever thrown away.
            entry.temporary = entry.directory + '/' + firstTemporaryName(entry.baseName, "XXXXXX");
            fd = ::mkostemp(entry.temporary.data(), O_CLOEXEC);
            if (i == 0)
                token = entry.temporary.right(tokenLength);
        }
        if (fd < 0) {
            const int error = errno;
            entry.temporary.clear();
            discard();
            fail(files[i].path, error);
        }
        int error = ::fchmod(fd, 0644) == 0 ? 0 : errno;
        if (!error)
            error = writeAll(fd, files[i].bytes);
        if (!error)
            error = syncFile(fd);
        // NFS may report a failed write as late as the close.
        if (::close(fd) != 0 && !error)
            error = errno;
        if (error) {
            discard();
            fail(files[i].path, error);
        }
    }

    // The first rename commits the save.
    if (::rename(first.temporary.constData(), first.target.constData()) != 0) {
        const int error = errno;
        discard();
        fail(files[0].path, error);
    }
    // From here on the save is done even if this process dies; a follower
    // that cannot be renamed now is put in place under the next lock, so it
    // is no reason to report a failed save.
    for (qsizetype i = 1; i < pending.size(); ++i) {
        const Pending &entry = pending[i];
        if (::rename(entry.temporary.constData(), entry.target.constData()) != 0
            && entry.directory != first.directory)
            ::unlink(entry.temporary.constData());
    }

    // Make the renames durable. The records are replaced already, so a
    // failure here is not reported as a failed save either.
    QList<QByteArray> flushed;
    for (const Pending &entry : std::as_const(pending)) {
        if (flushed.contains(entry.directory))
            continue;
        flushed.append(entry.directory);
        const int fd = openFile(entry.directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}
