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

bool isTemporaryOf(const char *name, const QByteArray &baseName)
{
    // ".dasmino.txt.XXXXXX", the X's being letters and digits
    const qsizetype length = qsizetype(std::strlen(name));
    if (length != baseName.size() + 8 || name[0] != '.' || name[baseName.size() + 1] != '.')
        return false;
    if (std::memcmp(name + 1, baseName.constData(), size_t(baseName.size())) != 0)
        return false;
    for (qsizetype i = length - 6; i < length; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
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

QString PosixRecordFiles::lockFileName()
{
    return lockName;
}

QString PosixRecordFiles::windowsDirectory()
{
    return directory;
}

void PosixRecordFiles::lock(const QString &directory, bool exclusive)
{
    unlock();
    makeDirectory(directory, native(directory), true);

    const QString path = directory + u'/' + lockName;
    const int fd = openLockFile(path, exclusive);
    if (fd >= 0) {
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
    }

    struct stat st;
    if (::stat(native(directory).constData(), &st) == 0) {
        lockedDevice = st.st_dev;
        lockedInode = st.st_ino;
    }
    lockFd = fd;
    lockedExclusive = exclusive && fd >= 0;
}

void PosixRecordFiles::unlock()
{
    // Closing the descriptor drops the lock. fcntl locks belong to the
    // process, so the lock file is never opened anywhere else meanwhile:
    // closing any descriptor of it would drop our lock too.
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
    lockedExclusive = false;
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

// Temporaries left by a writer that died before its renames. Only while we
// hold the exclusive lock of that very directory can no other writer be
// halfway through its own.
void PosixRecordFiles::sweepOrphans(const QByteArray &directory, const QByteArray &baseName) const
{
    struct stat st;
    if (!lockedExclusive || ::stat(directory.constData(), &st) != 0 || st.st_dev != lockedDevice
        || st.st_ino != lockedInode)
        return;
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (isTemporaryOf(entry->d_name, baseName))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void PosixRecordFiles::replaceFiles(const QList<FileContent> &files)
{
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
    for (const Pending &entry : std::as_const(pending))
        sweepOrphans(entry.directory, entry.baseName);

    // Write and flush every new file before the first rename.
    auto discard = [&pending](qsizetype from) {
        for (qsizetype i = from; i < pending.size(); ++i) {
            if (!pending[i].temporary.isEmpty())
                ::unlink(pending[i].temporary.constData());
        }
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        QByteArray name = pending[i].directory + "/." + pending[i].baseName + ".XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            discard(0);
            fail(files[i].path, error);
        }
        pending[i].temporary = name;
        int error = ::fchmod(fd, 0644) == 0 ? 0 : errno;
        if (!error)
            error = writeAll(fd, files[i].bytes);
        if (!error)
            error = syncFile(fd);
        // NFS may report a failed write as late as the close.
        if (::close(fd) != 0 && !error)
            error = errno;
        if (error) {
            discard(0);
            fail(files[i].path, error);
        }
    }

    // The renames, in the order given. Under the writer's exclusive lock and
    // within one directory only a failing disk can stop a later one.
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (::rename(pending[i].temporary.constData(), pending[i].target.constData()) != 0) {
            const int error = errno;
            discard(i);
            fail(files[i].path, error);
        }
    }

    // Make the renames durable. The records are replaced already, so a
    // failure here is not reported as a failed save.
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
