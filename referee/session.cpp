// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "session.h"

#include "failure.h"
#include "history.h"
#include "posixio.h"
#include "protocol.h"
#include "recorddirectory.h"
#include "registerdesk.h"
#include "windows1252.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace referee {

using protocol::retryInterrupted;

namespace {

// Chance for the draws: a generator seeded from the kernel once per game.
rules::GameRules::Random newRandom()
{
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, 0) != ssize_t(sizeof seed))
        seed = std::uint64_t(monotonicMillis()) ^ std::uint64_t(::getpid());
    auto generator = std::make_shared<std::mt19937_64>(seed);
    return [generator] { return double((*generator)() >> 11) * 0x1.0p-53; };
}

std::string number(int value)
{
    return std::to_string(value);
}

// "2026-12-13 10:05:00", the referee's local time.
std::string now()
{
    const time_t seconds = ::time(nullptr);
    struct tm local = {};
    char text[32] = "";
    if (::localtime_r(&seconds, &local))
        ::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A name as it is stored: a control character would break the file's one
// line (or the history's columns), so it is a blank.
std::string storedName(std::string name)
{
    for (char &c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return name;
}

// Game NUMBER as the history names it: the register is this machine's,
// and a lab may share one record.
std::string gameReference(long long number)
{
    char host[256] = "";
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        std::strcpy(host, "localhost");
    std::string name = host;
    for (char &c : name) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            c = '_';
    }
    return std::to_string(number) + '@' + name;
}

// "12" as 12: one to seven decimal digits, what a length can be.
bool parseCount(const std::string &text, std::size_t *value)
{
    if (text.empty() || text.size() > 7)
        return false;
    std::size_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + std::size_t(c - '0');
    }
    *value = result;
    return true;
}

} // namespace

rules::Millis monotonicMillis()
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return rules::Millis(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Session::Session(int fd, Caller caller, std::string directory, Gradebook *book, bool paced)
    : fd(fd), caller(std::move(caller)), directory(std::move(directory)), book(book), game(newRandom(), paced),
      deadline(monotonicMillis() + rules::Millis(protocol::sessionSeconds) * 1000)
{
}

void Session::run()
{
    for (;;) {
        std::string line;
        bool tooLong = false;
        if (!readLine(&line, &tooLong)) {
            if (tooLong)
                refuse("messaggio troppo lungo");
            // gone, silent or out of time: nothing is stored
            break;
        }
        heardAnything = true;
        if (!handle(line))
            break;
    }
    endKeeping();
}

void Session::keep(const std::function<void()> &write)
{
    if (!keeping)
        return;
    try {
        write();
    } catch (const Failure &error) {
        keeping = false;
        protocol::writeAll(STDERR_FILENO, "vortalmo-referee: " + error.path + ": " + error.reason
                                              + " (la partita di " + caller.account + " non è nel registro)\n");
    }
}

// A game that stored nothing ran out of time or was left: its referee sees
// which by its own clock.
void Session::endKeeping()
{
    if (!game.started() || finished)
        return;
    const Ending ending = game.over(monotonicMillis()) ? Ending::TimeOut : Ending::Left;
    keep([&] { book->endGame(ending); });
}

bool Session::waitForInput()
{
    const rules::Millis left = deadline - monotonicMillis();
    if (left <= 0)
        return false;
    struct pollfd wanted = {fd, POLLIN, 0};
    const int timeout = int(std::min<rules::Millis>(left, rules::Millis(protocol::idleSeconds) * 1000));
    return retryInterrupted([&] { return ::poll(&wanted, 1, timeout); }) == 1;
}

bool Session::receiveMore()
{
    if (!waitForInput())
        return false;
    char chunk[1024];
    const ssize_t got = retryInterrupted([&] { return ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT); });
    if (got > 0)
        buffer.append(chunk, std::size_t(got));
    return got > 0 || (got < 0 && errno == EAGAIN);
}

bool Session::readLine(std::string *line, bool *tooLong)
{
    for (;;) {
        // A line past the bound is refused whether or not its end has come.
        const auto end = buffer.find('\n');
        if (std::min(end, buffer.size()) > protocol::maxLineSize) {
            *tooLong = true;
            return false;
        }
        if (end != std::string::npos) {
            *line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        if (!receiveMore())
            return false;
    }
}

bool Session::readBytes(std::size_t count, std::string *bytes)
{
    while (buffer.size() < count) {
        if (!receiveMore())
            return false;
    }
    *bytes = buffer.substr(0, count);
    buffer.erase(0, count);
    return true;
}

bool Session::handle(const std::string &line)
{
    const auto blank = line.find(' ');
    const std::string command = line.substr(0, blank);
    const std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const bool bare = blank == std::string::npos;
    try {
        if (command == protocol::readRequest && bare) {
            RecordDirectory records(directory);
            const RecordPair pair = records.load();
            reply(std::string(protocol::recordReply) + ' ' + number(int(pair.score.size())) + ' '
                  + number(int(pair.holder.size())) + '\n' + pair.score + pair.holder);
            return true;
        }
        if (command == protocol::historyRequest && bare) {
            RecordDirectory records(directory);
            const std::string history = records.history();
            reply(std::string(protocol::historyReply) + ' ' + number(int(history.size())) + '\n' + history);
            return true;
        }
        if (command == protocol::resetRequest && bare)
            return reset();
        if (command == protocol::confirmRequest || command == protocol::strikeRequest)
            return judgeGame(command, argument);
        if (RegisterDesk::handles(command)) {
            if (!book)
                failBecause(protocol::noPath, "questo arbitro non tiene un registro");
            return RegisterDesk(*book, caller, [this](const std::string &text) { reply(text); }).serve(command, argument);
        }
        if (command == protocol::saveRequest)
            return store(argument);
    } catch (const Failure &error) {
        // The files failed, not the game: it may go on.
        reply(std::string(protocol::errorReply) + '\n' + error.path + '\n' + error.reason + '\n');
        return !finished || command != protocol::saveRequest;
    }
    return handleGame(command, bare ? std::string() : argument);
}

bool Session::handleGame(const std::string &command, const std::string &argument)
{
    if (finished)
        return refuse("la partita è finita");
    if (command == protocol::startRequest)
        return begin(argument);
    if (command == protocol::questionRequest && argument.empty()) {
        if (!game.started())
            return refuse("la partita non è ancora iniziata");
        const rules::Question question = game.pose(monotonicMillis());
        reply(std::string(protocol::questionReply) + ' ' + number(question.base) + ' ' + number(question.exponent) + '\n');
        return true;
    }
    if (command == protocol::answerRequest)
        return answer(argument);
    return refuse("messaggio non valido");
}

// LENGTH, a request's "<n>", then the name's n bytes (Windows-1252). False
// when the session must end: LENGTH is no count or too long (refused), or
// the bytes do not come.
bool Session::readName(const std::string &length, std::string *name)
{
    std::size_t size = 0;
    if (!parseCount(length, &size))
        return refuse("messaggio non valido");
    if (size > protocol::maxNameSize)
        return refuse("il nome è troppo lungo");
    return readBytes(size, name);
}

// INIZIA, or INIZIA <n> and the name typed: the game's fifteen minutes,
// and its place in the register.
bool Session::begin(const std::string &argument)
{
    std::string name;
    if (!argument.empty() && !readName(argument, &name))
        return false;
    if (game.started())
        return refuse("la partita è già iniziata");
    game.start(monotonicMillis());
    keeping = book != nullptr;
    keep([&] { book->beginGame(caller.account, protocol::utf8FromWindows1252(storedName(name))); });
    reply(std::string(protocol::startedReply) + '\n');
    return true;
}

bool Session::answer(const std::string &typed)
{
    if (!game.questionOpen())
        return refuse("risposta senza domanda");
    const rules::Millis arrived = monotonicMillis();
    const rules::Verdict verdict = game.judge(typed, arrived);
    // A verdict held for its floor is told then; any other at once.
    const rules::Millis tellAt = verdict.shownAt > arrived ? verdict.shownAt : 0;
    keep([&] { book->keepAnswer(protocol::utf8FromWindows1252(typed), verdict); });
    const std::string counts = number(verdict.right) + ' ' + number(verdict.wrong) + '\n';
    switch (verdict.outcome) {
    case rules::Outcome::Right:
        replyAt(tellAt, std::string(protocol::rightReply) + ' ' + number(verdict.praise) + ' ' + counts);
        break;
    case rules::Outcome::Wrong:
        replyAt(tellAt, std::string(protocol::wrongReply) + ' ' + number(verdict.expected) + ' ' + counts);
        break;
    case rules::Outcome::TimeOver:
        reply(std::string(protocol::timeOverReply) + ' ' + counts);
        break;
    }
    return true;
}

// The wait is the rules' floor, a second and a half at most; the session's
// own deadline still ends it. The clock counts whole milliseconds: one more
// makes sure the verdict never comes before the floor. AT 0 is at once.
void Session::replyAt(rules::Millis at, const std::string &text)
{
    const rules::Millis wait = at ? std::min(at, deadline) + 1 - monotonicMillis() : 0;
    if (wait > 0) {
        struct timespec until = {time_t(wait / 1000), long(wait % 1000) * 1000000};
        while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &until, &until) == EINTR) {
        }
    }
    reply(text);
}

// The score stored is the one this referee counted, and only for a game it
// saw start; the game sends only the name.
bool Session::store(const std::string &argument)
{
    std::string name;
    if (!readName(argument, &name))
        return false;
    if (finished)
        return refuse("la partita è finita");
    if (!game.started())
        return refuse("la partita non è ancora iniziata");
    finished = true;
    const std::string holder = storedName(name);
    RecordDirectory records(directory);
    if (game.beyondHands())
        return hold(records, holder);
    std::string line = now() + '\t' + number(game.right()) + '\t' + caller.account + '\t' + holder;
    if (keeping && book->currentGame())
        line += '\t' + std::string(storedWhat) + ' ' + gameReference(book->currentGame());
    bool stored = false;
    try {
        stored = records.save(game.right(), holder, line);
    } catch (const Failure &) {
        keep([&] { book->endGame(Ending::NotRecord); });
        throw;
    }
    keep([&] {
        book->nameGame(protocol::utf8FromWindows1252(holder));
        book->endGame(stored ? Ending::Record : Ending::NotRecord);
    });
    reply(std::string(stored ? protocol::storedReply : protocol::notBeatenReply) + '\n');
    return true;
}

// A game played at a pace no hand keeps stores nothing: one that would
// beat the record waits in the register for a teacher to confirm it.
bool Session::hold(RecordDirectory &records, const std::string &holder)
{
    bool beats = false;
    try {
        beats = records.beats(game.right());
    } catch (const Failure &) {
        keep([&] { book->endGame(Ending::NotRecord); });
        throw;
    }
    keep([&] {
        book->nameGame(protocol::utf8FromWindows1252(holder));
        book->endGame(beats ? Ending::Held : Ending::NotRecord);
    });
    reply(std::string(beats ? protocol::heldReply : protocol::notBeatenReply) + '\n');
    return true;
}

bool Session::reset()
{
    if (!caller.mayReset)
        return refuseNonTeacher("azzerare il record");
    RecordDirectory records(directory);
    records.reset(now() + "\t-\t" + caller.account + '\t');
    reply(std::string(protocol::resetReply) + '\n');
    return true;
}

// CONFERMA <game> and ANNULLA <game>: a teacher's word on one game of the
// register.
bool Session::judgeGame(const std::string &command, const std::string &argument)
{
    if (!caller.mayReset)
        return refuseNonTeacher("confermare o annullare una partita");
    if (!book)
        failBecause(protocol::noPath, "questo arbitro non tiene un registro");
    std::size_t count = 0;
    GameSummary found;
    if (!parseCount(argument, &count) || !book->summary((long long)count, &found))
        return refuse("nel registro non c'è la partita " + argument);
    const long long played = (long long)count;
    RecordDirectory records(directory);
    if (command == protocol::confirmRequest) {
        if (found.ending != Ending::Held)
            return refuse("la partita " + argument + " non aspetta una conferma");
        const std::string holder = protocol::windows1252FromUtf8(found.name);
        const bool stored = records.save(found.right, holder,
                                         now() + '\t' + number(found.right) + '\t' + caller.account + '\t' + holder
                                                 + '\t' + confirmedWhat + ' ' + gameReference(played));
        book->setEnding(played, stored ? Ending::Record : Ending::NotRecord);
        reply(std::string(protocol::confirmedReply) + (stored ? " 1\n" : " 0\n"));
        return true;
    }
    if (found.ending == Ending::Struck)
        return refuse("la partita " + argument + " è già annullata");
    const bool changed = records.strike(gameReference(played), now(), caller.account);
    book->setEnding(played, Ending::Struck);
    reply(std::string(protocol::struckReply) + (changed ? " 1\n" : " 0\n"));
    return true;
}

bool Session::refuseNonTeacher(const std::string &what)
{
    return refuse(std::string("solo un insegnante (gruppo ") + teachersGroup + ") o l'amministratore può " + what);
}

bool Session::refuse(const std::string &reason)
{
    reply(std::string(protocol::errorReply) + '\n' + protocol::noPath + '\n' + reason + '\n');
    return false;
}

void Session::reply(const std::string &text)
{
    // A game that does not take its answer within the socket's send timeout
    // loses it; the session then ends at its next read.
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t done = retryInterrupted([&] { return ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL); });
        if (done <= 0) {
            buffer.clear();
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        sent += std::size_t(done);
    }
}

} // namespace referee
