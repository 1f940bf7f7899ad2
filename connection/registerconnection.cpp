// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registerconnection.h"

#include "protocol.h"


#include <chrono>

namespace connection {

namespace {

using Clock = Transport::Clock;

// Each receive below takes a fresh deadline from now, so a long export is limited per piece, not
// as a whole.
const auto replyWait = std::chrono::milliseconds(protocol::replyWaitMilliseconds);

QByteArray day(const QDate &date)
{
    // An invalid date, such as a default QDate, leaves that end of the range open.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() : QByteArray(protocol::anyValue);
}

QByteArray scopeWords(const QString &account, const RegisterRange &range)
{
    // Every word starts with a space, so the result goes straight after a request word; an empty
    // account asks for any account.
    const QByteArray who = account.isEmpty() ? QByteArray(protocol::anyValue) : account.toUtf8();
    return ' ' + who + ' ' + day(range.from) + ' ' + day(range.to);
}

// "2026-12-13 10:05:00", the referee's local time. Read by position: the
// general format parser costs more than the rest of an exported row.
QDateTime timeOf(const QByteArray &text)
{
    // Any other length or separator gives an invalid QDateTime rather than an error, so such a row
    // is still accepted.
    if (text.size() != 19 || text[10] != ' ')
        return QDateTime();
    const QString whole = QString::fromLatin1(text);
    return QDateTime(QDate::fromString(QStringView(whole).left(10), Qt::ISODate),
                     QTime::fromString(QStringView(whole).mid(11), Qt::ISODate));
}

qint64 numberOf(const QByteArray &text, bool *ok)
{
    bool good = false;
    // OK is only ever turned false, so several fields can be read before one test.
    const qint64 value = text.toLongLong(&good);
    *ok = *ok && good;
    return value;
}

} // namespace

RegisterConnection::RegisterConnection(RefereeConnection::Place place) : place(std::move(place)) { }

QString RegisterConnection::what() const
{
    return place.socketPath.isEmpty() ? place.refereeProgram : place.socketPath;
}

void RegisterConnection::nonsense() const
{
    throw FileError{what(), QStringLiteral("ha dato una risposta incomprensibile")};
}

QByteArray RegisterConnection::ask(const QByteArray &line)
{
    // Every request has a connection of its own: the previous one is closed and leftover bytes
    // dropped, and callers close once the reply is read.
    transport.close();
    buffer.clear();
    if (place.socketPath.isEmpty())
        transport.spawn(place.refereeProgram, place.personalDirectory, place.personalRegister);
    else
        transport.connectTo(place.socketPath, std::chrono::milliseconds(protocol::connectWaitMilliseconds));
    // As in RefereeConnection::ask, a failed send is reported only after any refusal the referee
    // wrote has been read.
    const bool sent = transport.sendAll(line + '\n');
    const auto deadline = Clock::now() + replyWait;
    transport.receive(&buffer, -1, deadline, what());
    const QByteArray first = takeLine(&buffer);
    if (first == protocol::errorReply)
        transport.throwRefusal(&buffer, deadline, what());
    if (!sent)
        nonsense();
    return first;
}

void RegisterConnection::readRows(const QByteArray &line, qsizetype fields,
                                  const std::function<void(const QList<Fields> &)> &piece)
{
    QByteArray header = ask(line);
    // Each piece has a "ROWS size" line, then exactly size bytes of rows; a size of 0 ends the
    // rows.
    for (;;) {
        const QList<QByteArray> words = header.split(' ');
        bool ok = words.size() == 2 && words[0] == protocol::rowsReply;
        const qint64 size = ok ? numberOf(words[1], &ok) : 0;
        if (!ok || size < 0 || size > qint64(protocol::maxPieceSize))
            nonsense();
        if (size == 0)
            return;
        transport.receive(&buffer, size, Clock::now() + replyWait, what());
        const QByteArray bytes = buffer.left(size);
        // The piece is removed so the next header line comes first in the buffer.
        buffer.remove(0, size);
        if (!bytes.endsWith('\n'))
            nonsense();
        QList<Fields> rows;
        // chopped(1) drops the final newline so no empty row follows: "a\tb\nc\td\n" gives two
        // rows of two fields. Extra fields are kept, not refused.
        for (const QByteArray &row : bytes.chopped(1).split('\n')) {
            rows.append(row.split('\t'));
            if (rows.last().size() < fields)
                nonsense();
        }
        // Handing over each piece lets an export be written out before the whole reply has
        // arrived.
        piece(rows);
        transport.receive(&buffer, -1, Clock::now() + replyWait, what());
        header = takeLine(&buffer);
    }
}

QList<RegisterConnection::Fields> RegisterConnection::allRows(const QByteArray &line, qsizetype fields)
{
    QList<Fields> all;
    readRows(line, fields, [&](const QList<Fields> &rows) { all.append(rows); });
    transport.close();
    return all;
}

void RegisterConnection::who()
{
    // The caller's identity is asked once and cached; a failed attempt leaves known false, so the
    // next call asks again.
    if (known)
        return;
    const QList<QByteArray> words = ask(protocol::whoRequest).split(' ');
    transport.close();
    if (words.size() != 3 || words[0] != protocol::whoReply
        || (words[1] != protocol::teacherWord && words[1] != protocol::pupilWord))
        nonsense();
    isTeacher = words[1] == protocol::teacherWord;
    caller = QString::fromUtf8(words[2]);
    known = true;
}

QString RegisterConnection::account()
{
    who();
    return caller;
}

bool RegisterConnection::teacher()
{
    who();
    return isTeacher;
}

QList<PupilRow> RegisterConnection::pupils(const RegisterRange &range)
{
    QList<PupilRow> result;
    const QByteArray line = protocol::pupilsRequest + scopeWords(QString(), range).mid(2);
    for (const Fields &f : allRows(line, 4)) {
        bool ok = true;
        PupilRow row{QString::fromUtf8(f[0]), {}, int(numberOf(f[1], &ok)), int(numberOf(f[2], &ok)), timeOf(f[3])};
        // Fields past the fourth are the pupil's names, however many there are.
        for (const QByteArray &name : f.mid(4))
            row.names.append(QString::fromUtf8(name));
        if (!ok)
            nonsense();
        result.append(row);
    }
    return result;
}

QList<GameRow> RegisterConnection::games(const QString &account, const RegisterRange &range)
{
    QList<GameRow> result;
    for (const Fields &f : allRows(protocol::gamesRequest + scopeWords(account, range), 8)) {
        bool ok = true;
        result.append({numberOf(f[0], &ok), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]), timeOf(f[3]),
                       timeOf(f[4]), QString::fromUtf8(f[5]), int(numberOf(f[6], &ok)), int(numberOf(f[7], &ok))});
        if (!ok)
            nonsense();
    }
    return result;
}

QList<MistakeCount> RegisterConnection::mistakes(const QString &account, const RegisterRange &range)
{
    QList<MistakeCount> result;
    for (const Fields &f : allRows(protocol::mistakesRequest + scopeWords(account, range), 2)) {
        bool ok = true;
        result.append({QString::fromUtf8(f[0]), int(numberOf(f[1], &ok))});
        if (!ok)
            nonsense();
    }
    return result;
}

namespace {

bool answerOf(const QList<QByteArray> &f, AnswerRow *row)
{
    // Reads ten fields; readRows has already refused rows with fewer, so indices 0 to 9 exist.
    bool ok = true;
    *row = {numberOf(f[0], &ok), timeOf(f[1]), QString::fromUtf8(f[2]), QString::fromUtf8(f[3]),
            int(numberOf(f[4], &ok)), int(numberOf(f[5], &ok)), QString::fromUtf8(f[6]), QString::fromUtf8(f[7]),
            QString::fromUtf8(f[8]), numberOf(f[9], &ok)};
    return ok;
}

} // namespace

QList<AnswerRow> RegisterConnection::answers(qint64 game)
{
    QList<AnswerRow> result;
    // A single game's answers go through the same streamed reader as an export, gathered into one
    // list.
    exportRows(QByteArray(protocol::answersRequest) + ' ' + QByteArray::number(game),
               [&](const QList<AnswerRow> &rows) { result.append(rows); });
    return result;
}

void RegisterConnection::exportAnswers(const RegisterRange &range, const QString &account,
                                       const std::function<void(const QList<AnswerRow> &)> &sink)
{
    exportRows(protocol::exportRequest + scopeWords(account, range), sink);
}

void RegisterConnection::exportRows(const QByteArray &line, const std::function<void(const QList<AnswerRow> &)> &sink)
{
    readRows(line, 10, [&](const QList<Fields> &rows) {
        QList<AnswerRow> piece;
        piece.reserve(rows.size());
        for (const Fields &f : rows) {
            AnswerRow row;
            if (!answerOf(f, &row))
                nonsense();
            piece.append(row);
        }
        sink(piece);
    });
    transport.close();
}

int RegisterConnection::erasePupil(const QString &account)
{
    const QList<QByteArray> words = ask(QByteArray(protocol::eraseRequest) + ' ' + account.toUtf8()).split(' ');
    transport.close();
    // Expects "ERASED n", with n non-negative.
    bool ok = words.size() == 2 && words[0] == protocol::erasedReply;
    const qint64 erased = ok ? numberOf(words[1], &ok) : 0;
    if (!ok || erased < 0)
        nonsense();
    return int(erased);
}

bool RegisterConnection::confirmGame(qint64 game)
{
    return judgeGame(protocol::confirmRequest, protocol::confirmedReply, game);
}

bool RegisterConnection::strikeGame(qint64 game)
{
    return judgeGame(protocol::strikeRequest, protocol::struckReply, game);
}

bool RegisterConnection::judgeGame(const char *request, const char *word, qint64 game)
{
    const QByteArray reply = ask(QByteArray(request) + ' ' + QByteArray::number(game));
    transport.close();
    if (reply != QByteArray(word) + " 1" && reply != QByteArray(word) + " 0")
        nonsense();
    // The exact comparison above leaves only the two replies, so the last byte tells them apart.
    return reply.endsWith('1');
}

} // namespace connection
