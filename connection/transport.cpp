// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "transport.h"

#include "fd.h"
#include "posixio.h"
#include "protocol.h"

#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace connection {

using protocol::reasonFor;
using protocol::retryInterrupted;

namespace {

const QString refereeName = QStringLiteral("l'arbitro del gioco");

// Turns an errno value into the referee's wording through protocol::reasonFor, so each FileError
// carries a readable reason.
QString reasonOf(int error)
{
    return QString::fromStdString(reasonFor(error));
}

} // namespace

Transport::~Transport()
{
    close();
}

void Transport::connectTo(const QString &socketPath, std::chrono::milliseconds wait)
{
    // Any earlier stream or child is released first, so one Transport holds at most one referee at
    // a time.
    close();
    const QByteArray path = QFile::encodeName(socketPath);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address was zeroed, so the path must leave at least one byte for the terminating NUL:
    // with a 108-byte sun_path, a path of 107 bytes fits and one of 108 is refused.
    if (size_t(path.size()) >= sizeof address.sun_path)
        throw FileError{socketPath, QStringLiteral("nome troppo lungo")};
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // A local socket never makes a connect wait in progress: with no room in
    // the listener's queue it fails with EAGAIN at once, and is tried again.
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw FileError{socketPath, reasonOf(errno)};
    const auto deadline = Clock::now() + wait;
    while (retryInterrupted([&] { return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address); }) != 0) {
        const int error = errno;
        // Only EAGAIN is tried again, every 10 ms until WAIT has passed; any other failure, or
        // EAGAIN after the deadline, closes the socket and throws.
        if (error == EAGAIN && Clock::now() < deadline) {
            ::usleep(10 * 1000);
            continue;
        }
        close();
        throw FileError{socketPath, reasonOf(error)};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// The referee as the game's own child, with no more rights than the player,
// its end of a socket pair as its standard input, and no environment.
void Transport::spawn(const QString &program, const QString &directory, const QString &registerFile)
{
    close();
    const QByteArray file = QFile::encodeName(program);
    const QByteArray records = QFile::encodeName(directory);
    const QByteArray book = QFile::encodeName(registerFile);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw FileError{refereeName, reasonOf(errno)};
    // pair[0] stays with the game; pair[1] becomes the child's standard input through dup2, which
    // leaves the copy without close-on-exec while both original ends keep it.
    fd = pair[0];
    protocol::Fd theirs(pair[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    char *argv[] = {const_cast<char *>(file.constData()), const_cast<char *>("--personale"),
                    const_cast<char *>(records.constData()), const_cast<char *>("--registro"),
                    const_cast<char *>(book.constData()), nullptr};
    // With no register file, argv ends after the directory, so neither "--registro" nor its empty
    // argument reaches the referee.
    if (book.isEmpty())
        argv[3] = nullptr;
    char *noEnvironment[] = {nullptr};
    pid_t pid = -1;
    // posix_spawn reports failure by its return value, not errno; ENOENT below means the program
    // file was not found.
    const int error = ::posix_spawn(&pid, file.constData(), &actions, nullptr, argv, noEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        close();
        throw FileError{program, error == ENOENT ? QStringLiteral("l'arbitro del gioco non è installato")
                                                 : QStringLiteral("l'arbitro del gioco non si avvia")};
    }
    child = pid;
}

void Transport::close()
{
    // The descriptor is closed before reaping, because closing it is what tells the referee to
    // end.
    if (fd >= 0) {
        // The referee ends its game when the connection closes: nothing is
        // stored but by a save.
        ::close(fd);
        fd = -1;
    }
    if (child > 0) {
        const pid_t pid = pid_t(child);
        int status = 0;
        // It ends as soon as it reads the end; one that does not is stopped.
        const auto deadline = Clock::now() + std::chrono::milliseconds(protocol::replyWaitMilliseconds);
        // The child is polled with WNOHANG about once a millisecond; after replyWaitMilliseconds
        // it is killed, and a blocking waitpid reaps it.
        while (retryInterrupted([&] { return ::waitpid(pid, &status, WNOHANG); }) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                retryInterrupted([&] { return ::waitpid(pid, &status, 0); });
                break;
            }
            ::usleep(1000);
        }
        child = -1;
    }
}

// MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE; the loop carries on
// after partial sends.
bool Transport::sendAll(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = retryInterrupted(
                [&] { return ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL); });
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

void Transport::receive(QByteArray *buffer, qsizetype count, Clock::time_point deadline, const QString &what)
{
    using namespace std::chrono;
    for (;;) {
        // A negative COUNT waits for a whole line, otherwise for COUNT buffered bytes; bytes
        // already in BUFFER may satisfy it with no read at all.
        if (count < 0 ? buffer->contains('\n') : buffer->size() >= count)
            return;
        // The size is checked before each read, so BUFFER can pass maxReplySize by at most one
        // 4096-byte chunk before the reply is judged nonsense.
        if (buffer->size() > qsizetype(protocol::maxReplySize))
            throw FileError{what, QStringLiteral("ha dato una risposta incomprensibile")};
        const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            throw FileError{what, QStringLiteral("non risponde")};
        struct pollfd poller = {fd, POLLIN, 0};
        // A poll timeout or failure goes back to the top, where the spent deadline throws "non
        // risponde".
        if (retryInterrupted([&] { return ::poll(&poller, 1, int(left)); }) <= 0)
            continue; // the deadline, seen above
        char chunk[4096];
        const ssize_t got = retryInterrupted([&] { return ::recv(fd, chunk, sizeof chunk, 0); });
        // recv giving 0 means the referee closed its end.
        if (got <= 0)
            throw FileError{what, QStringLiteral("ha chiuso la comunicazione")};
        buffer->append(chunk, got);
    }
}

void Transport::throwRefusal(QByteArray *buffer, Clock::time_point deadline, const QString &what)
{
    // Asking for one byte more than BUFFER holds forces at least one further read on each pass,
    // until the path and reason lines are both in.
    while (buffer->count('\n') < 2)
        receive(buffer, buffer->size() + 1, deadline, what);
    const QByteArray path = takeLine(buffer);
    const QByteArray reason = takeLine(buffer);
    // protocol::noPath marks a reason about the referee itself, named by WHAT, rather than about a
    // file.
    throw FileError{path == protocol::noPath ? what : QFile::decodeName(path), QString::fromUtf8(reason)};
}

QByteArray takeLine(QByteArray *buffer)
{
    // BUFFER must hold a newline, as receive ensures before any caller takes a line.
    const qsizetype end = buffer->indexOf('\n');
    const QByteArray line = buffer->left(end);
    buffer->remove(0, end + 1);
    return line;
}

QString personalRecordDirectory()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // XDG_STATE_HOME and HOME count only when absolute; without an absolute HOME the password
    // entry is used, and /tmp when there is none.
    if (state.startsWith('/'))
        return QFile::decodeName(state) + QStringLiteral("/vortalmo");
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        const struct passwd *entry = ::getpwuid(::getuid());
        home = entry ? QByteArray(entry->pw_dir) : QByteArray("/tmp");
    }
    return QFile::decodeName(home) + QStringLiteral("/.local/state/vortalmo");
}

} // namespace connection
