// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "keeperrecordfiles.h"

#include "keeper/posixio.h"
#include "protocol.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The keeper's error answer, "ERRORE\n<path>\n<reason>\n", as a FileError.
[[noreturn]] void throwKeeperError(const QByteArray &reply, const QString &keeper)
{
    // The reply "ERRORE\n<path>\n<reason>\n" splits into four pieces, the last one empty, so the
    // path and the reason are pieces 1 and 2. A reply with fewer pieces gets a generic reason
    // under the keeper's path.
    const QList<QByteArray> lines = reply.split('\n');
    if (lines.size() >= 3)
        throw FileError{QString::fromUtf8(lines[1]), QString::fromUtf8(lines[2])};
    throw FileError{keeper, QStringLiteral("il custode del record ha dato una risposta incomprensibile")};
}

// Sends INPUT and closes the keeper's standard input. A keeper that stops
// reading early makes the send fail, never raises SIGPIPE in the game.
void sendInput(int fd, const QByteArray &input)
{
    qsizetype sent = 0;
    while (sent < input.size()) {
        const ssize_t count = retryInterrupted(
                [&] { return ::send(fd, input.constData() + sent, size_t(input.size() - sent), MSG_NOSIGNAL); });
        // A failure or a zero count ends the sending, but the shutdown still runs, so the keeper
        // sees the end of its input and can answer.
        if (count <= 0)
            break;
        sent += count;
    }
    ::shutdown(fd, SHUT_WR);
}

// Reads the keeper's answer until it closes its output or the answer grows
// longer than any the keeper gives, and no longer than DEADLINE. Gives
// false when the deadline passed first.
bool readReply(int fd, QByteArray *reply, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    char buffer[4096];
    // The loop stops once the reply passes maxReplySize; ask then rejects the reply as too long.
    while (reply->size() <= qsizetype(keeper::maxReplySize)) {
        // The time left is recomputed on every pass, so all reads share one deadline.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        struct pollfd poller = {fd, POLLIN, 0};
        const int ready = retryInterrupted([&] { return ::poll(&poller, 1, int(left)); });
        if (ready == 0)
            continue; // the deadline, seen above
        // A failed poll skips the read and ends reading like a closed stream.
        const ssize_t count = ready < 0 ? -1 : retryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
        if (count <= 0)
            return true; // closed, or failed: judged by what came
        reply->append(buffer, count);
    }
    return true;
}

} // namespace

KeeperRecordFiles::KeeperRecordFiles(QString keeper, QString directory)
    : keeper(std::move(keeper)), directory(std::move(directory))
{
}

QString KeeperRecordFiles::keeperBesideProgram()
{
    // The keeper is looked for one level above the running program's directory, in the
    // subdirectory fixed at build time.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(VORTALMO_KEEPER_SUBDIR)
        + QStringLiteral("/vortalmo-keeper");
}

QString KeeperRecordFiles::windowsDirectory()
{
    return directory;
}

StoredRecord KeeperRecordFiles::readRecord(const QString &recordDirectory)
{
    const QByteArray reply = ask({QFile::encodeName(recordDirectory), keeper::readOperation}, QByteArray());
    // "RECORD <n> <m>\n" and the two files' bytes.
    const qsizetype lineEnd = reply.indexOf('\n');
    // With "RECORD 3 5\nabcdefgh" the words give sizes 3 and 5, the 8 bytes after the line match
    // their sum, and the files are "abc" and "defgh". A reply whose sizes do not add up is
    // rejected.
    const QList<QByteArray> words = reply.left(lineEnd).split(' ');
    if (words.size() == 3 && words[0] == keeper::recordReply) {
        bool scoreOk = false;
        bool holderOk = false;
        const qsizetype scoreSize = words[1].toLongLong(&scoreOk);
        const qsizetype holderSize = words[2].toLongLong(&holderOk);
        const QByteArray bytes = reply.mid(lineEnd + 1);
        if (scoreOk && holderOk && scoreSize >= 0 && holderSize >= 0 && bytes.size() == scoreSize + holderSize)
            return {bytes.left(scoreSize), bytes.mid(scoreSize)};
    }
    throwKeeperError(reply, keeper);
}

bool KeeperRecordFiles::saveRecord(const QString &recordDirectory, const QString &score, const QByteArray &holder)
{
    // The score goes as an argument in Latin-1, and the holder's bytes go through the keeper's
    // standard input.
    const QByteArray reply = ask({QFile::encodeName(recordDirectory), keeper::saveOperation, score.toLatin1()}, holder);
    // Replies are matched whole, newline included; anything else, including an error answer, is
    // parsed as the keeper's error.
    if (reply == QByteArray(keeper::storedReply) + '\n')
        return true;
    if (reply == QByteArray(keeper::notBeatenReply) + '\n')
        return false;
    throwKeeperError(reply, keeper);
}

QByteArray KeeperRecordFiles::ask(const QList<QByteArray> &arguments, const QByteArray &input)
{
    const QByteArray program = QFile::encodeName(keeper);
    int inputPair[2];
    int outputPipe[2];
    // The input is a socket pair so that sendInput can use send with MSG_NOSIGNAL. Both pairs are
    // close-on-exec so our ends do not reach the keeper, and dup2 onto 0 and 1 gives the child
    // copies without that flag.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0)
        throw FileError{keeper, QString::fromStdString(reasonFor(errno))};
    // Each descriptor is wrapped at once, so a throw further down closes it.
    Fd inputOurs(inputPair[0]);
    Fd inputTheirs(inputPair[1]);
    if (::pipe2(outputPipe, O_CLOEXEC) != 0)
        throw FileError{keeper, QString::fromStdString(reasonFor(errno))};
    Fd outputOurs(outputPipe[0]);
    Fd outputTheirs(outputPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputTheirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputTheirs.get(), STDOUT_FILENO);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    char *noEnvironment[] = {nullptr};

    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno; ENOENT means there is no
    // program at that path.
    const int spawnError = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), noEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        throw FileError{keeper, spawnError == ENOENT ? QStringLiteral("il custode del record non è installato")
                                                     : QStringLiteral("il custode del record non si avvia")};
    }
    // Our copies of the keeper's ends are closed here. Otherwise the output pipe would never reach
    // end of file while we hold its write end, and reading would last until the deadline.
    inputTheirs.reset();
    outputTheirs.reset();

    sendInput(inputOurs.get(), input);
    inputOurs.reset();
    QByteArray reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(keeper::replyWaitMilliseconds);
    const bool answered = readReply(outputOurs.get(), &reply, deadline);
    outputOurs.reset();
    // Only a keeper past the deadline is killed; waitpid runs in both cases, so the child is
    // reaped.
    if (!answered)
        ::kill(pid, SIGKILL);
    int status = 0;
    retryInterrupted([&] { return ::waitpid(pid, &status, 0); });

    if (!answered)
        throw FileError{keeper, QStringLiteral("il custode del record non risponde")};
    // A nonzero exit status is not checked here: an error answer comes back as a reply, and the
    // callers parse it.
    if (WIFSIGNALED(status) || reply.isEmpty() || reply.size() > qsizetype(keeper::maxReplySize))
        throw FileError{keeper, QStringLiteral("il custode del record si è interrotto")};
    return reply;
}
