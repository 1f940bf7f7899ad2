// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What the record tests share: the files' names and the reasons the
// referee gives, reading and planting files, a game played through the
// real engine and the referee, and a machine's referee served on a socket.
// The referee is the tests' one, which takes answers at once.
#pragma once

#include "fakes.h"
#include "refereeconnection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

enum class Fault { Directory, Fifo, Symlink, DanglingSymlink, UnderRegularFile, ReadOnly };
enum class Operation { Read, Save };
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Operation)


const QString scoreName = QStringLiteral("dasmino.txt");
const QString holderName = QStringLiteral("ndasmino.txt");
const QString lockName = QStringLiteral("dasmino.lock");
const QByteArray crlf = QByteArrayLiteral("\r\n");

const QString isDirectory = QStringLiteral("è una directory");
const QString notRegular = QStringLiteral("non è un file regolare");
const QString isSymlink = QStringLiteral("è un collegamento simbolico");
const QString notDirectory = QStringLiteral("un componente del percorso non è una directory");
const QString denied = QStringLiteral("permesso negato");
const QString tooLong = QStringLiteral("troppo lungo per essere un record");
const QString busy = QStringLiteral("il record è occupato da un altro gioco da più di 3 secondi");

const QString stored = QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"");
const QString refereeProgram = QStringLiteral(REFEREE);

inline connection::RefereeConnection::Place placeIn(const QString &records, const QString &referee = refereeProgram)
{
    return {QString(), referee, records, QString()};
}

// The value of the question on screen, as a player works it out.
inline int valueOf(const PosedQuestion &question)
{
    int value = 1;
    for (int i = 0; i < question.exponent; ++i)
        value *= question.base;
    return value;
}

inline QString errorText(const FileError &error)
{
    return error.path + QStringLiteral(": ") + error.reason;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline struct stat statOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

inline int modeOf(const QString &path)
{
    return int(statOf(path).st_mode & 07777);
}

// The hidden files of a directory: what a save may leave behind.
inline QStringList leftovers(const QString &directory)
{
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([](const QString &name) { return !name.startsWith(u'.'); });
    return names;
}

// Everything under a directory, one line each: the kind of entry, and for a
// file its mode, time and bytes. Directory times change with any temporary
// made and removed in them, so they are left out.
inline QStringList snapshot(const QString &root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const struct stat st = statOf(path);
        QString line = QDir(root).relativeFilePath(path) + u' ';
        if (S_ISREG(st.st_mode)) {
            line += QStringLiteral("file %1 %2.%3 %4")
                            .arg(st.st_mode & 07777, 0, 8)
                            .arg(st.st_mtim.tv_sec)
                            .arg(st.st_mtim.tv_nsec)
                            .arg(QString::fromLatin1(bytesOf(path).toHex()));
        } else if (S_ISLNK(st.st_mode)) {
            line += QStringLiteral("link ") + QFile::symLinkTarget(path);
        } else {
            line += QStringLiteral("kind %1").arg(st.st_mode & S_IFMT, 0, 8);
        }
        lines.append(line);
    }
    lines.sort();
    return lines;
}

// A directory nobody may write in, root included where the file system
// allows: root ignores permission bits but not the immutable flag.
class ReadOnlyDirectory
{
public:
    explicit ReadOnlyDirectory(const QString &path) : path(QFile::encodeName(path)) { }
    ~ReadOnlyDirectory() { restore(); }

    // False when this system offers no way to make it read-only for us.
    bool apply()
    {
        if (::geteuid() != 0) {
            chmodded = ::chmod(path.constData(), 0555) == 0;
        } else {
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0)
                ::close(fd);
        }
        const QByteArray probe = path + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        restore();
        return false;
    }

    void restore()
    {
        if (chmodded)
            ::chmod(path.constData(), 0755);
        if (immutable) {
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        chmodded = immutable = false;
    }

private:
    QByteArray path;
    bool chmodded = false;
    bool immutable = false;
};

const char readOnlySkip[] = "cannot make a read-only directory here: the tests run as root, whom permission bits "
                            "do not stop, and this file system refuses the immutable flag";

struct UmaskGuard
{
    explicit UmaskGuard(mode_t mask) : old(::umask(mask)) { }
    ~UmaskGuard() { ::umask(old); }
    mode_t old;
};

// The record as a reader sees it, or the FileError as text.
struct Observed
{
    QByteArray score;
    QByteArray holder;
    QString error;
};

inline Observed observe(const QString &records)
{
    connection::RefereeConnection files(placeIn(records));
    Observed seen;
    try {
        files.startGame(QByteArray());
        const StoredRecord record = files.readRecord();
        seen.score = record.score;
        seen.holder = record.holder;
    } catch (const FileError &error) {
        seen.error = errorText(error);
    }
    return seen;
}

// What a game of SCORE right answers ending in a save answers: "stored",
// "kept", or the error.
inline QString save(const QString &records, int score, const QByteArray &holder)
{
    connection::RefereeConnection files(placeIn(records));
    try {
        files.startGame(QByteArray());
        for (int i = 0; i < score; ++i)
            files.judge(QString::number(valueOf(files.nextQuestion())));
        return files.saveRecord(holder) == Saved::Stored ? QStringLiteral("stored") : QStringLiteral("kept");
    } catch (const FileError &error) {
        return errorText(error);
    }
}

// Holds an fcntl lock on the record directory's lock file, as a pupil's
// program might, for as long as it lives.
class HeldLock
{
public:
    HeldLock(const QString &records, bool exclusive)
    {
        fd = ::open(QFile::encodeName(records + u'/' + lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        struct flock request = {};
        request.l_type = exclusive ? F_WRLCK : F_RDLCK;
        request.l_whence = SEEK_SET;
        held = fd >= 0 && ::fcntl(fd, F_SETLK, &request) == 0;
    }
    ~HeldLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held = false;

private:
    int fd = -1;
};

// Empty when the pair is one player's record: "<score>\r\n" and the name
// the saver gives that score. Otherwise what is wrong with it.
inline QString pairProblem(const Observed &seen, const std::function<QString(int)> &nameFor, int *score)
{
    if (!seen.error.isEmpty())
        return seen.error;
    const QString text = QString::fromLatin1(seen.score);
    bool number = false;
    *score = text.chopped(qMin<qsizetype>(2, text.size())).toInt(&number);
    if (!seen.score.endsWith(crlf) || !number)
        return QStringLiteral("score %1 is not a whole line").arg(QString::fromLatin1(seen.score.toHex(' ')));
    const QByteArray expected = toAnsi(nameFor(*score) + u' ' + QString::number(*score)) + crlf;
    if (seen.holder != expected)
        return QStringLiteral("score %1 beside holder %2").arg(*score).arg(QString::fromLatin1(seen.holder.toHex(' ')));
    return QString();
}

// One game on the real engine with the referee.
struct PlayedGame
{
    explicit PlayedGame(const QString &directory, const QString &referee = refereeProgram)
        : files(placeIn(directory, referee))
    {
    }
    explicit PlayedGame(const connection::RefereeConnection::Place &place) : files(place) { }

    void load(const QString &name)
    {
        services.typedNames.enqueue(name);
        tavola.raise(Tavola::Event::Load);
    }
    // Answers COUNT questions right, each as the referee asked it.
    void playRight(int count)
    {
        for (int i = 0; i < count; ++i) {
            tavola.raise(Tavola::Event::Activate);
            controls.answer = QString::number(
                    valueOf({controls.caption(LabelName::lblNum1).toShort(), controls.caption(LabelName::lblNum2).toShort()}));
            Integer enter = KeyCode::Enter;
            tavola.raise(Tavola::Event::AnswerKeyPress, enter);
        }
    }
    void exitWith(const QString &score)
    {
        playRight(score.toInt());
        services.answers.enqueue(Answer::Yes);
        tavola.raise(Tavola::Event::ExitClick);
    }
    QStringList errorBoxes() const
    {
        QStringList errors = services.prompts();
        errors.removeIf([](const QString &prompt) {
            return !prompt.startsWith(QLatin1String("Non riesco")) && !prompt.startsWith(QLatin1String("Il record della classe"));
        });
        return errors;
    }

    FakeControls controls;
    FakeServices services;
    connection::RefereeConnection files;
    Tavola tavola{controls, services, files};
};

const QStringList players = {
    QStringLiteral("Niccolò"), QStringLiteral("Zoë"),   QStringLiteral("Anna"),  QStringLiteral("Bruno"),
    QStringLiteral("Carla"),   QStringLiteral("Dario"), QStringLiteral("Elena"), QStringLiteral("Fabio"),
};

inline void seedRecord(const QString &records, int score, const QString &name)
{
    QDir().mkpath(records);
    writeBytes(records + u'/' + scoreName, QByteArray::number(score) + crlf);
    writeBytes(records + u'/' + holderName, toAnsi(name + u' ' + QString::number(score)) + crlf);
}

// The address of the local socket at PATH.
inline struct sockaddr_un socketAddress(const QString &path)
{
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// A socket listening at PATH with room for BACKLOG connections not yet
// accepted, or -1.
inline int listenAt(const QString &path, int backlog)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const struct sockaddr_un address = socketAddress(path);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, backlog) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

// A machine's referee as systemd runs one: a socket at PATH whose first
// connection is handed to a referee for RECORDS as its standard input, or,
// with REFUSAL (not null), answered with it and closed. Gives the serving
// process, which ends after that one connection.
inline pid_t serveOnce(const QString &path, const QString &records, const QByteArray &refusal = QByteArray())
{
    const int listener = listenAt(path, 4);
    if (listener < 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (!refusal.isNull()) {
            [[maybe_unused]] const ssize_t sent = ::write(connection, refusal.constData(), size_t(refusal.size()));
            ::_exit(0);
        }
        ::dup2(connection, STDIN_FILENO);
        const QByteArray program = QFile::encodeName(refereeProgram);
        const QByteArray directory = QFile::encodeName(records);
        ::execl(program.constData(), program.constData(), "--personale", directory.constData(), nullptr);
        ::_exit(127);
    }
    ::close(listener);
    return pid;
}

