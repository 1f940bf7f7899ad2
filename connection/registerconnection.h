// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register through the referee that keeps it: the machine's,
// or, for a game played on the player's own record, the one the game
// starts itself. Each reading is a connection of its own, so a window left
// open for hours never holds one; every piece of a reply is bounded in
// size and in time.
#pragma once

#include "refereeconnection.h"
#include "registerservice.h"
#include "transport.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace connection {

class RegisterConnection : public RegisterService
{
public:
    explicit RegisterConnection(RefereeConnection::Place place);

    QString account() override;
    bool teacher() override;
    QList<PupilRow> pupils(const RegisterRange &range) override;
    QList<GameRow> games(const QString &account, const RegisterRange &range) override;
    QList<MistakeCount> mistakes(const QString &account, const RegisterRange &range) override;
    QList<AnswerRow> answers(qint64 game) override;
    void exportAnswers(const RegisterRange &range, const QString &account,
                       const std::function<void(const QList<AnswerRow> &)> &sink) override;
    int erasePupil(const QString &account) override;
    bool confirmGame(qint64 game) override;
    bool strikeGame(qint64 game) override;

private:
    bool judgeGame(const char *request, const char *word, qint64 game);
    using Fields = QList<QByteArray>;

    // Opens a connection and sends LINE; gives the reply's first line.
    QByteArray ask(const QByteArray &line);
    // Sends LINE and hands each piece of rows of the reply to PIECE, until
    // the last, empty one; a row with fewer than FIELDS fields is nonsense.
    void readRows(const QByteArray &line, qsizetype fields, const std::function<void(const QList<Fields> &)> &piece);
    QList<Fields> allRows(const QByteArray &line, qsizetype fields);
    void exportRows(const QByteArray &line, const std::function<void(const QList<AnswerRow> &)> &sink);
    void who();
    [[noreturn]] void nonsense() const;
    QString what() const;

    RefereeConnection::Place place;
    Transport transport;
    QByteArray buffer;
    QString caller;
    bool isTeacher = false;
    bool known = false;
};

} // namespace connection
