// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "refereeconnection.h"

#include "keeper/posixio.h"
#include "protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Used as the error path when a reply is malformed and no socket or program path is more telling,
// as in readRecord, nextQuestion, judge and saveRecord.
const QString refereeName = QStringLiteral("l'arbitro del gioco");

// Every failure of the connection reaches the game as a FileError built here, whose path names the
// socket, the referee program or refereeName.
FileError connectionError(const QString &what, const QString &reason)
{
    return FileError{what, reason};
}

// False when the referee stopped reading: it may have said why before.
bool sendAll(int fd, const QByteArray &bytes)
{
    // A send may write only part of what was asked, so the loop resumes at offset SENT until every
    // byte is out; MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
    // would end the game.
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

// Reads until BUFFER holds COUNT bytes, or a line when COUNT is negative,
// by DEADLINE and within the longest reply there is.
void receive(int fd, QByteArray *buffer, qsizetype count, Clock::time_point deadline, const QString &what)
{
    using namespace std::chrono;
    // The goal is tested before any read, so bytes left in BUFFER by an earlier read, such as the
    // payload that followed a reply line, satisfy it without waiting.
    for (;;) {
        if (count < 0 ? buffer->contains('\n') : buffer->size() >= count)
            return;
        // With maxReplySize at 2 * 4096 + 4096 = 12288 bytes, a peer that keeps sending without
        // ever completing the reply cannot make the buffer grow past that.
        if (buffer->size() > qsizetype(keeper::maxReplySize))
            throw connectionError(what, QStringLiteral("ha dato una risposta incomprensibile"));
        // The time left is recomputed on each pass from one fixed deadline, so several short reads
        // together still end within replyWaitMilliseconds.
        const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            throw connectionError(what, QStringLiteral("non risponde"));
        struct pollfd poller = {fd, POLLIN, 0};
        // A poll timeout or error loops back, and the next pass throws "non risponde" once the
        // time left reaches zero.
        if (retryInterrupted([&] { return ::poll(&poller, 1, int(left)); }) <= 0)
            continue; // the deadline, seen above
        char chunk[4096];
        const ssize_t got = retryInterrupted([&] { return ::recv(fd, chunk, sizeof chunk, 0); });
        // recv returns 0 when the peer has closed its end in order.
        if (got <= 0)
            throw connectionError(what, QStringLiteral("ha chiuso la comunicazione"));
        buffer->append(chunk, got);
    }
}

// Callers use it only after receive has made sure a newline is buffered. It returns the text
// before the first newline and removes that text along with the newline.
QByteArray takeLine(QByteArray *buffer)
{
    const qsizetype end = buffer->indexOf('\n');
    const QByteArray line = buffer->left(end);
    buffer->remove(0, end + 1);
    return line;
}

// OK is and-ed, never set, so a chain of calls reports a failure in any of them. A missing word
// gives 0 and false: for words {"X", "3"}, index 2 yields 0 and clears OK.
int wordAsInt(const QList<QByteArray> &words, int index, bool *ok)
{
    bool good = false;
    const int value = index < words.size() ? words[index].toInt(&good) : 0;
    *ok = *ok && good;
    return value;
}

// An absolute XDG_STATE_HOME wins, then an absolute HOME, then the passwd entry, then /tmp. With
// XDG_STATE_HOME unset and HOME=/home/u, the result is /home/u/.local/state/vortalmo.
QString personalRecordDirectory()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        return QFile::decodeName(state) + QStringLiteral("/vortalmo");
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        const struct passwd *entry = ::getpwuid(::getuid());
        home = entry ? QByteArray(entry->pw_dir) : QByteArray("/tmp");
    }
    return QFile::decodeName(home) + QStringLiteral("/.local/state/vortalmo");
}

} // namespace

RefereeConnection::RefereeConnection(Place place) : place(std::move(place)) { }

RefereeConnection::~RefereeConnection()
{
    // Closing here also reaps a personal referee, so no child process outlives the connection.
    close();
}

RefereeConnection::Place RefereeConnection::placeOfProgram()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    Place place;
    // The path is built relative to the program's own directory, one level up and then into
    // VORTALMO_REFEREE_SUBDIR.
    place.refereeProgram = programDir + QStringLiteral("/../") + QStringLiteral(VORTALMO_REFEREE_SUBDIR)
        + QStringLiteral("/vortalmo-referee");
    place.personalDirectory = personalRecordDirectory();
    // Only the installed game plays for the class's record; one run from a
    // build tree never disturbs it.
    if (QDir(programDir).canonicalPath() == QDir(QStringLiteral(VORTALMO_INSTALLED_GAMESDIR)).canonicalPath()) {
        // socketPath stays empty in every other case, and an empty socketPath is what makes the
        // other methods use the personal referee.
        place.socketPath = QStringLiteral(VORTALMO_REFEREE_SOCKET);
        place.sharedDirectory = QStringLiteral(VORTALMO_RECORD_DIR);
    }
    return place;
}

QString RefereeConnection::windowsDirectory()
{
    // Before any connection DIRECTORY is empty and the place configuration decides. After
    // connectShared or startPersonal, the result is wherever the current referee keeps its
    // records, which is the personal directory after a fallback.
    return directory.isEmpty() ? (place.socketPath.isEmpty() ? place.personalDirectory : place.sharedDirectory)
                               : directory;
}

void RefereeConnection::prepare()
{
    // It only connects early to a shared referee, and only when no connection is open.
    if (place.socketPath.isEmpty() || fd >= 0)
        return;
    try {
        connectShared();
        // PREPARED lets startGame reuse this connection instead of connecting again.
        prepared = true;
    } catch (const FileError &) {
        close(); // the game tries again, and says why, when it begins
    }
}

void RefereeConnection::startGame()
{
    pending.reset();
    started = false;
    // The exchange clears PREPARED, so a prepared connection is tried at most once. If begin fails
    // on it, control falls through to a fresh connection.
    if (std::exchange(prepared, false) && fd >= 0) {
        try {
            begin();
            started = true;
            return;
        } catch (const FileError &) {
            // gone while the player read the prompt: a fresh connection
        }
    }
    // Whatever the earlier state, a fresh attempt starts with no open socket and no child.
    close();
    try {
        if (!place.socketPath.isEmpty()) {
            try {
                connectShared();
                // A referee that turns the game away (too many games of
                // this account, or of the machine) answers here.
                begin();
            } catch (const FileError &error) {
                // takeNotice hands this text to the game; it names the unreachable path, the
                // reason, and the personal directory now in use.
                notice = QStringLiteral("Non riesco a raggiungere il record della classe (%1: %2).\n\n"
                                        "Gioco con il tuo record personale, in %3.")
                                 .arg(error.path, error.reason, place.personalDirectory);
                close();
                startPersonal();
                begin();
            }
        } else {
            startPersonal();
            begin();
        }
        started = true;
    } catch (const FileError &error) {
        close();
        // Storing the error instead of throwing lets each later ask throw it, until the next
        // startGame or openForTeacher clears it.
        pending = error;
    }
}

void RefereeConnection::begin()
{
    // Any reply other than startedReply fails. An ERRORE reply has already thrown inside ask,
    // carrying the referee's own path and reason.
    if (ask(keeper::startRequest) != keeper::startedReply)
        throw connectionError(shared ? place.socketPath : place.refereeProgram,
                              QStringLiteral("ha dato una risposta incomprensibile"));
}

void RefereeConnection::connectShared()
{
    const QByteArray path = QFile::encodeName(place.socketPath);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address was zeroed, so copying only the path's bytes leaves a terminating zero. That
    // zero needs one byte, so a path as long as sun_path is refused.
    if (size_t(path.size()) >= sizeof address.sun_path)
        throw connectionError(place.socketPath, QStringLiteral("nome troppo lungo"));
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // SOCK_CLOEXEC keeps this socket out of programs the game spawns.
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw connectionError(place.socketPath, QString::fromStdString(reasonFor(errno)));
    // On failure fd stays open; every caller catches the error and calls close, which releases it.
    if (retryInterrupted([&] { return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address); }) != 0)
        throw connectionError(place.socketPath, QString::fromStdString(reasonFor(errno)));
    // shared and directory change only once the connection exists.
    shared = true;
    directory = place.sharedDirectory;
}

// The referee as the game's own child, with no more rights than the player,
// its end of a socket pair as its standard input, and no environment.
void RefereeConnection::startPersonal()
{
    const QByteArray program = QFile::encodeName(place.refereeProgram);
    const QByteArray records = QFile::encodeName(place.personalDirectory);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw connectionError(refereeName, QString::fromStdString(reasonFor(errno)));
    // The game keeps pair[0]. pair[1] lives in an Fd and closes when this function returns, after
    // the spawn has duplicated it onto the child's standard input. When the game later closes fd,
    // the referee reads end of input.
    fd = pair[0];
    Fd theirs(pair[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("--personale"),
                    const_cast<char *>(records.constData()), nullptr};
    // The child gets an empty environment, and posix_spawn uses the program path exactly as given,
    // with no PATH search.
    char *noEnvironment[] = {nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, noEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    // fd already holds pair[0] here; the caller's close releases it.
    if (error != 0) {
        throw connectionError(place.refereeProgram, error == ENOENT ? QStringLiteral("l'arbitro del gioco non è installato")
                                                                    : QStringLiteral("l'arbitro del gioco non si avvia"));
    }
    // Recording the pid lets close wait for this child.
    child = pid;
    shared = false;
    directory = place.personalDirectory;
}

void RefereeConnection::close()
{
    if (fd >= 0) {
        // The referee ends its game when the connection closes: nothing is
        // stored but by a save.
        ::close(fd);
        // Closing the socket is what tells the referee the game is over.
        fd = -1;
    }
    // CHILD is positive only for a spawned personal referee; a shared connection has none to wait
    // for.
    if (child > 0) {
        const pid_t pid = pid_t(child);
        int status = 0;
        // It ends as soon as it reads the end; one that does not is stopped.
        const auto deadline = Clock::now() + std::chrono::milliseconds(keeper::replyWaitMilliseconds);
        // waitpid is polled every millisecond for up to replyWaitMilliseconds (10 s). A child
        // still running after that is killed and then waited for, so no zombie remains.
        while (retryInterrupted([&] { return ::waitpid(pid, &status, WNOHANG); }) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                retryInterrupted([&] { return ::waitpid(pid, &status, 0); });
                break;
            }
            ::usleep(1000);
        }
        // Resetting CHILD and fd makes repeated calls to close do nothing.
        child = -1;
    }
}

// One request line plus an optional PAYLOAD goes out in a single send. If BYTES is given, the
// count of bytes announced on the reply line is read into it.
QByteArray RefereeConnection::ask(const QByteArray &line, QByteArray *bytes, const QByteArray &payload)
{
    // A start failure stored by startGame or fallBack is thrown again here, so every request
    // reports it.
    if (pending)
        throw *pending;
    if (fd < 0)
        throw connectionError(refereeName, QStringLiteral("la partita non è iniziata"));
    const QString what = shared ? place.socketPath : place.refereeProgram;
    // A failed send is not thrown at once. A referee that closed its end may already have written
    // an ERRORE explaining why, so its reply is read first.
    const bool sent = sendAll(fd, line + '\n' + payload);
    // One deadline covers the whole exchange: the reply line, the error lines and the announced
    // bytes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(keeper::replyWaitMilliseconds);
    QByteArray buffer;
    try {
        receive(fd, &buffer, -1, deadline, what);
    } catch (const FileError &) {
        // After a failed send, the reading error gives way to the message that the connection
        // broke off.
        if (sent)
            throw;
        throw connectionError(what, QStringLiteral("la comunicazione si è interrotta"));
    }
    const QByteArray first = takeLine(&buffer);
    // A referee that refused the game before reading it has said why.
    if (first == keeper::errorReply) {
        // "ERRORE\n<path>\n<reason>\n"
        while (buffer.count('\n') < 2)
            receive(fd, &buffer, buffer.size() + 1, deadline, what);
        // The loop above waits until two more newlines are buffered: the path line and the reason
        // line.
        const QByteArray path = takeLine(&buffer);
        const QByteArray reason = takeLine(&buffer);
        // noPath means the reason is not about a file, so the referee's socket or program path is
        // shown in its place.
        throw FileError{path == keeper::noPath ? what : QFile::decodeName(path), QString::fromUtf8(reason)};
    }
    // An ordinary reply after a failed send still counts as a broken exchange.
    if (!sent)
        throw connectionError(what, QStringLiteral("la comunicazione si è interrotta"));
    if (bytes) {
        // "RECORD <n> <m>" or "STORIA <n>": the bytes follow.
        qsizetype size = 0;
        // Every number after the first word is added up, each between 0 and maxReplySize. For
        // "RECORD 5 7", SIZE becomes 12 and receive waits until 12 bytes follow the reply line.
        for (const QByteArray &word : first.split(' ').mid(1)) {
            bool ok = false;
            const qsizetype part = word.toLongLong(&ok);
            if (!ok || part < 0 || part > qsizetype(keeper::maxReplySize))
                throw connectionError(what, QStringLiteral("ha dato una risposta incomprensibile"));
            size += part;
        }
        receive(fd, &buffer, size, deadline, what);
        *bytes = buffer.left(size);
    }
    return first;
}

bool RefereeConnection::fallBack(const FileError &error)
{
    // Fallback happens only inside a started shared game. Otherwise the caller rethrows the
    // original error.
    if (!shared || !started)
        return false;
    notice = QStringLiteral("Il record della classe non risponde più (%1: %2).\n\n"
                            "La partita continua con il tuo record personale, in %3.")
                     .arg(error.path, error.reason, place.personalDirectory);
    close();
    try {
        startPersonal();
        begin();
    } catch (const FileError &personal) {
        close();
        // The personal referee failed as well: later requests throw its error through PENDING, and
        // this request throws it now.
        pending = personal;
        throw;
    }
    return true;
}

StoredRecord RefereeConnection::readRecord()
{
    QByteArray bytes;
    // ask returns only the reply line, and BYTES receives the score file followed by the holder
    // file.
    const QList<QByteArray> words = ask(keeper::readRequest, &bytes).split(' ');
    bool ok = words.size() == 3 && words[0] == keeper::recordReply;
    const int scoreSize = wordAsInt(words, 1, &ok);
    if (!ok || scoreSize > bytes.size())
        throw connectionError(refereeName, QStringLiteral("ha dato una risposta incomprensibile"));
    // The first number splits the bytes: "RECORD 3 6" with 9 bytes gives bytes 0 to 2 as the score
    // and 3 to 8 as the holder. Negative sizes were already refused in ask.
    return {bytes.left(scoreSize), bytes.mid(scoreSize)};
}

PosedQuestion RefereeConnection::nextQuestion()
{
    QByteArray reply;
    try {
        reply = ask(keeper::questionRequest);
    } catch (const FileError &error) {
        // One fallback is tried, and the question is then asked of the personal referee. A failure
        // there propagates.
        if (!fallBack(error))
            throw;
        reply = ask(keeper::questionRequest);
    }
    const QList<QByteArray> words = reply.split(' ');
    bool ok = words.size() == 3 && words[0] == keeper::questionReply;
    const int base = wordAsInt(words, 1, &ok);
    const int exponent = wordAsInt(words, 2, &ok);
    // Both values are range-checked before being narrowed to int16_t.
    if (!ok || base < -12 || base > 12 || exponent < 0 || exponent > 9)
        throw connectionError(refereeName, QStringLiteral("ha dato una domanda incomprensibile"));
    return {Integer(int16_t(base)), Integer(int16_t(exponent))};
}

Verdict RefereeConnection::judge(const QString &typed)
{
    // The box holds four characters; whatever else reached it is not an
    // answer the referee needs to read.
    const QByteArray text = typed.left(16).toLatin1().replace('\n', ' ');
    QByteArray reply;
    try {
        reply = ask(QByteArray(keeper::answerRequest) + ' ' + text);
    } catch (const FileError &error) {
        if (!fallBack(error))
            throw;
        // After a fallback, the new referee has not posed the question being answered, so it
        // counts as Lost with zeroed integers.
        return Verdict{Verdict::Outcome::Lost, 0, Integer(), Integer(), Integer()};
    }
    const QList<QByteArray> words = reply.split(' ');
    const QByteArray &kind = words.value(0);
    Verdict verdict;
    bool ok = true;
    int first = 0;
    if (kind == keeper::rightReply || kind == keeper::wrongReply) {
        verdict.outcome = kind == keeper::rightReply ? Verdict::Outcome::Right : Verdict::Outcome::Wrong;
        first = wordAsInt(words, 1, &ok);
        // Right and Wrong replies have four words (kind, a number, the right count, the wrong
        // count); TooSoon and TimeOver have three.
        ok = ok && words.size() == 4;
    } else if (kind == keeper::tooSoonReply || kind == keeper::timeOverReply) {
        verdict.outcome = kind == keeper::tooSoonReply ? Verdict::Outcome::TooSoon : Verdict::Outcome::TimeOver;
        ok = words.size() == 3;
    } else {
        ok = false;
    }
    // The counts are always read from the last two words, so both reply shapes share this code. "X
    // 2 5 1" gives first 2, right 5, wrong 1.
    const int right = wordAsInt(words, words.size() - 2, &ok);
    const int wrong = wordAsInt(words, words.size() - 1, &ok);
    // A sum of at most 32767 guarantees that both counts fit in int16_t.
    ok = ok && right >= 0 && wrong >= 0 && right + wrong <= 32767;
    if (verdict.outcome == Verdict::Outcome::Right) {
        // For Right, the number is praise from 1 to 3; for Wrong, it is the expected answer,
        // between -512 and 512.
        ok = ok && first >= 1 && first <= 3;
        verdict.praise = first;
    } else if (verdict.outcome == Verdict::Outcome::Wrong) {
        ok = ok && first >= -512 && first <= 512;
        verdict.expected = Integer(int16_t(first));
    }
    if (!ok)
        throw connectionError(refereeName, QStringLiteral("ha dato un giudizio incomprensibile"));
    verdict.right = Integer(int16_t(right));
    verdict.wrong = Integer(int16_t(wrong));
    return verdict;
}

bool RefereeConnection::saveRecord(const QByteArray &holder)
{
    const QByteArray reply
            = ask(QByteArray(keeper::saveRequest) + ' ' + QByteArray::number(holder.size()), nullptr, holder);
    if (reply == keeper::storedReply)
        return true;
    if (reply == keeper::notBeatenReply)
        return false;
    throw connectionError(refereeName, QStringLiteral("ha dato una risposta incomprensibile"));
}

QString RefereeConnection::takeNotice()
{
    // The notice is returned and cleared, so each one is shown only once.
    return std::exchange(notice, QString());
}

// The teachers' tools never fall back on a record of one's own: they are
// about the class's.
void RefereeConnection::openForTeacher()
{
    // Any game is closed and any stored failure dropped. Then the connection opens directly,
    // without begin.
    close();
    pending.reset();
    try {
        if (place.socketPath.isEmpty())
            startPersonal();
        else
            connectShared();
    } catch (const FileError &) {
        close();
        throw;
    }
}

QByteArray RefereeConnection::history()
{
    openForTeacher();
    QByteArray bytes;
    // Only the announced bytes matter here; the reply line itself is ignored.
    ask(keeper::historyRequest, &bytes);
    return bytes;
}

void RefereeConnection::resetRecord()
{
    openForTeacher();
    // This replaces any game in progress with a teacher's connection.
    if (ask(keeper::resetRequest) != keeper::resetReply)
        throw connectionError(refereeName, QStringLiteral("ha dato una risposta incomprensibile"));
}
