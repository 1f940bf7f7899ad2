// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "refereeconnection.h"

#include "protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>

#include <chrono>
#include <utility>

namespace connection {

namespace {

using Clock = Transport::Clock;

// Names the referee in errors about what a reply said, where what() would name the socket or
// program that carried it.
const QString refereeName = QStringLiteral("l'arbitro del gioco");
// The wait for a busy machine referee when a game or a teacher's request starts; prepare() uses
// zero instead.
constexpr auto connectWait = std::chrono::milliseconds(protocol::connectWaitMilliseconds);

// Gives 0 for an index past the end of WORDS. OK is only ever turned false, so a caller can chain
// several reads and test once: for words {"X","7"}, index 1 gives 7 and keeps ok, while index 2
// gives 0 and sets it false.
int wordAsInt(const QList<QByteArray> &words, int index, bool *ok)
{
    bool good = false;
    const int value = index < words.size() ? words[index].toInt(&good) : 0;
    *ok = *ok && good;
    return value;
}

} // namespace

RefereeConnection::RefereeConnection(Place place) : place(std::move(place)) { }

RefereeConnection::~RefereeConnection()
{
    // Ends whatever connection the game is on.
    close();
}

RefereeConnection::Place RefereeConnection::placeOfProgram()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    Place place;
    // The referee program is looked for relative to the executable's directory in every case,
    // installed or not.
    place.refereeProgram = programDir + QStringLiteral("/../") + QStringLiteral(VORTALMO_REFEREE_SUBDIR)
        + QStringLiteral("/vortalmo-referee");
    place.personalDirectory = personalRecordDirectory();
    place.personalRegister = place.personalDirectory + QStringLiteral("/registro.sqlite");
    // Only the installed game plays for the class's record; one run from a
    // build tree never disturbs it.
    if (QDir(programDir).canonicalPath() == QDir(QStringLiteral(VORTALMO_INSTALLED_GAMESDIR)).canonicalPath())
        place.socketPath = QStringLiteral(VORTALMO_REFEREE_SOCKET);
    // With socketPath left empty, prepare() does nothing and startGame() and the teachers'
    // requests start the personal referee.
    return place;
}

void RefereeConnection::prepare()
{
    // There is nothing to prepare without a machine referee, or when a connection is already open.
    if (place.socketPath.isEmpty() || transport.isOpen())
        return;
    try {
        // Never waits: the name prompt is about to show.
        connectShared(std::chrono::milliseconds(0));
        // Tells startGame() it may begin on this connection instead of connecting again.
        prepared = true;
    } catch (const FileError &) {
        close(); // the game tries again, and says why, when it begins
    }
}

void RefereeConnection::startGame(const QByteArray &player)
{
    this->player = player;
    // A failure kept from an earlier game would otherwise make every ask() of this game throw it.
    pending.reset();
    started = false;
    // std::exchange clears prepared whichever way this goes, so a prepared connection is tried at
    // most once per prepare().
    if (std::exchange(prepared, false) && transport.isOpen()) {
        try {
            begin();
            started = true;
            return;
        } catch (const FileError &) {
            // gone while the player read the prompt: a fresh connection
        }
    }
    // Reached when nothing was prepared or the prepared connection failed; closing first means the
    // new connection starts from a closed transport.
    close();
    try {
        if (!place.socketPath.isEmpty()) {
            try {
                connectShared(connectWait);
                // A referee that turns the game away (too many games of
                // this account, or of the machine) answers here.
                begin();
            } catch (const FileError &error) {
                // The notice waits for takeNotice(); if the personal referee fails as well, the
                // outer catch keeps that error instead.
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
        // Set only once begin() has succeeded, so fallBack() never switches a game that never
        // began.
        started = true;
    } catch (const FileError &error) {
        close();
        // The error is kept, not thrown: each later ask() throws it, so the player learns why at
        // the game's first request.
        pending = error;
    }
}

void RefereeConnection::begin()
{
    // Names longer than protocol::maxNameSize are cut, and the line carries the byte count so the
    // referee knows how many bytes of payload follow it.
    const QByteArray name = player.left(qsizetype(protocol::maxNameSize));
    const QByteArray request = QByteArray(protocol::startRequest) + ' ' + QByteArray::number(name.size());
    if (ask(request, nullptr, name) != protocol::startedReply)
        throw FileError{what(), QStringLiteral("ha dato una risposta incomprensibile")};
}

void RefereeConnection::connectShared(std::chrono::milliseconds wait)
{
    transport.connectTo(place.socketPath, wait);
    // shared decides what what() names and whether fallBack() may switch to the personal record;
    // it changes only after connectTo returns.
    shared = true;
}

void RefereeConnection::startPersonal()
{
    transport.spawn(place.refereeProgram, place.personalDirectory, place.personalRegister);
    shared = false;
}

void RefereeConnection::close()
{
    transport.close();
}

QString RefereeConnection::what() const
{
    return shared ? place.socketPath : place.refereeProgram;
}

QByteArray RefereeConnection::ask(const QByteArray &line, QByteArray *bytes, const QByteArray &payload)
{
    // A failure kept by startGame() or fallBack() fails every request the same way until
    // startGame() or openForTeacher() clears it.
    if (pending)
        throw *pending;
    if (!transport.isOpen())
        throw FileError{refereeName, QStringLiteral("la partita non è iniziata")};
    // Taken before sending, so every error of this request names the same endpoint.
    const QString what = this->what();
    // A failed send is not thrown yet: a referee that closed may have written a refusal, which is
    // read first.
    const bool sent = transport.sendAll(line + '\n' + payload);
    // One deadline covers the first line and any bytes that follow it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(protocol::replyWaitMilliseconds);
    QByteArray buffer;
    try {
        transport.receive(&buffer, -1, deadline, what);
    } catch (const FileError &) {
        // When the send had failed too, the receive error is replaced by one saying the
        // communication broke.
        if (sent)
            throw;
        throw FileError{what, QStringLiteral("la comunicazione si è interrotta")};
    }
    const QByteArray first = takeLine(&buffer);
    // A referee that refused the game before reading it has said why.
    if (first == protocol::errorReply)
        transport.throwRefusal(&buffer, deadline, what);
    // The referee closed before it took our request, so what it said first
    // answers nothing we asked: tell the player it made no sense, as the
    // same words would if they had come after the request.
    if (!sent)
        throw FileError{what, QStringLiteral("ha dato una risposta incomprensibile")};
    if (bytes) {
        // "RECORD <n> <m>" or "STORIA <n>": the bytes follow.
        qsizetype size = 0;
        // Every number after the reply word adds to the size: "RECORD 10 20" waits for 30 bytes.
        // Bounding each part by protocol::maxReplySize keeps the sum bounded.
        for (const QByteArray &word : first.split(' ').mid(1)) {
            bool ok = false;
            const qsizetype part = word.toLongLong(&ok);
            if (!ok || part < 0 || part > qsizetype(protocol::maxReplySize))
                throw FileError{what, QStringLiteral("ha dato una risposta incomprensibile")};
            size += part;
        }
        transport.receive(&buffer, size, deadline, what);
        *bytes = buffer.left(size);
    }
    return first;
}

bool RefereeConnection::fallBack(const FileError &error)
{
    // Only a game that began on the machine's referee switches; any other failure goes up
    // unchanged.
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
        // Kept in pending and rethrown, so this request and each later one fail with the personal
        // referee's error.
        pending = personal;
        throw;
    }
    return true;
}

StoredRecord RefereeConnection::readRecord()
{
    QByteArray bytes;
    const QList<QByteArray> words = ask(protocol::readRequest, &bytes).split(' ');
    // Expects "RECORD n m": the first n bytes are the score and the rest the holder; "RECORD 4 6"
    // with 10 bytes splits them at byte 4.
    bool ok = words.size() == 3 && words[0] == protocol::recordReply;
    const int scoreSize = wordAsInt(words, 1, &ok);
    if (!ok || scoreSize > bytes.size())
        throw FileError{refereeName, QStringLiteral("ha dato una risposta incomprensibile")};
    return {bytes.left(scoreSize), bytes.mid(scoreSize)};
}

PosedQuestion RefereeConnection::nextQuestion()
{
    QByteArray reply;
    try {
        reply = ask(protocol::questionRequest);
    } catch (const FileError &error) {
        if (!fallBack(error))
            throw;
        // fallBack() has already begun the game on the personal referee, so the request is asked
        // once more there; a second failure is thrown.
        reply = ask(protocol::questionRequest);
    }
    const QList<QByteArray> words = reply.split(' ');
    bool ok = words.size() == 3 && words[0] == protocol::questionReply;
    const int base = wordAsInt(words, 1, &ok);
    const int exponent = wordAsInt(words, 2, &ok);
    // The bounds keep both values well within int16_t before they are narrowed.
    if (!ok || base < -12 || base > 12 || exponent < 0 || exponent > 9)
        throw FileError{refereeName, QStringLiteral("ha dato una domanda incomprensibile")};
    return {Integer(int16_t(base)), Integer(int16_t(exponent))};
}

Verdict RefereeConnection::judge(const QString &typed)
{
    // The box holds four characters; whatever else reached it is not an
    // answer the referee needs to read.
    const QByteArray text = typed.left(16).toLatin1().replace('\n', ' ');
    QByteArray reply;
    try {
        reply = ask(QByteArray(protocol::answerRequest) + ' ' + text);
    } catch (const FileError &error) {
        if (!fallBack(error))
            throw;
        // The answer is not asked again of the personal referee: after a switch the turn is
        // reported as Lost, with default numbers.
        return Verdict{Verdict::Outcome::Lost, 0, Integer(), Integer(), Integer()};
    }
    const QList<QByteArray> words = reply.split(' ');
    const QByteArray &kind = words.value(0);
    Verdict verdict;
    bool ok = true;
    int first = 0;
    // RIGHT and WRONG replies have four words (kind, number, right count, wrong count); TIMEOVER
    // has three (kind, right count, wrong count).
    if (kind == protocol::rightReply || kind == protocol::wrongReply) {
        verdict.outcome = kind == protocol::rightReply ? Verdict::Outcome::Right : Verdict::Outcome::Wrong;
        first = wordAsInt(words, 1, &ok);
        ok = ok && words.size() == 4;
    } else if (kind == protocol::timeOverReply) {
        verdict.outcome = Verdict::Outcome::TimeOver;
        ok = words.size() == 3;
    } else {
        ok = false;
    }
    // The counts are always the last two words, whatever the kind; an unknown kind has already set
    // ok false.
    const int right = wordAsInt(words, words.size() - 2, &ok);
    const int wrong = wordAsInt(words, words.size() - 1, &ok);
    // A sum of at most 32767 with both counts non-negative keeps each within int16_t.
    ok = ok && right >= 0 && wrong >= 0 && right + wrong <= 32767;
    if (verdict.outcome == Verdict::Outcome::Right) {
        // praise ranges over 1 to 3; a wrong answer's expected value over -512 to 512.
        ok = ok && first >= 1 && first <= 3;
        verdict.praise = first;
    } else if (verdict.outcome == Verdict::Outcome::Wrong) {
        ok = ok && first >= -512 && first <= 512;
        verdict.expected = Integer(int16_t(first));
    }
    if (!ok)
        throw FileError{refereeName, QStringLiteral("ha dato un giudizio incomprensibile")};
    verdict.right = Integer(int16_t(right));
    verdict.wrong = Integer(int16_t(wrong));
    return verdict;
}

Saved RefereeConnection::saveRecord(const QByteArray &holder)
{
    const QByteArray reply
            = ask(QByteArray(protocol::saveRequest) + ' ' + QByteArray::number(holder.size()), nullptr, holder);
    if (reply == protocol::storedReply)
        return Saved::Stored;
    if (reply == protocol::notBeatenReply)
        return Saved::NotBeaten;
    if (reply == protocol::heldReply)
        return Saved::Held;
    throw FileError{refereeName, QStringLiteral("ha dato una risposta incomprensibile")};
}

QString RefereeConnection::takeNotice()
{
    // Each notice is handed over once; later calls give an empty string until another is set.
    return std::exchange(notice, QString());
}

// The teachers' tools never fall back on a record of one's own: they are
// about the class's.
void RefereeConnection::openForTeacher()
{
    close();
    // An error kept from a game must not block the teachers' requests, which each open their own
    // connection.
    pending.reset();
    try {
        if (place.socketPath.isEmpty())
            startPersonal();
        else
            connectShared(connectWait);
    } catch (const FileError &) {
        // Closed again before the error goes up, so no half-made connection stays open.
        close();
        throw;
    }
}

QByteArray RefereeConnection::history()
{
    // Opens a new connection, so any game on this object loses its own.
    openForTeacher();
    QByteArray bytes;
    ask(protocol::historyRequest, &bytes);
    return bytes;
}

void RefereeConnection::resetRecord()
{
    openForTeacher();
    if (ask(protocol::resetRequest) != protocol::resetReply)
        throw FileError{refereeName, QStringLiteral("ha dato una risposta incomprensibile")};
}

bool RefereeConnection::confirmGame(qint64 number)
{
    return judgeGame(protocol::confirmRequest, protocol::confirmedReply, number);
}

bool RefereeConnection::strikeGame(qint64 number)
{
    return judgeGame(protocol::strikeRequest, protocol::struckReply, number);
}

bool RefereeConnection::judgeGame(const char *request, const char *replyWord, qint64 number)
{
    openForTeacher();
    const QByteArray reply = ask(QByteArray(request) + ' ' + QByteArray::number(number));
    // Only the exact replies "WORD 1" and "WORD 0" are accepted; anything else is an error.
    if (reply == QByteArray(replyWord) + " 1")
        return true;
    if (reply == QByteArray(replyWord) + " 0")
        return false;
    throw FileError{refereeName, QStringLiteral("ha dato una risposta incomprensibile")};
}

} // namespace connection
