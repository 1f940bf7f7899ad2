// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register as its window and the command line see it: every
// game the referee played, read through the referee, which decides who sees
// what. A teacher sees every pupil; a pupil only their own games.
#pragma once

#include "recordservice.h"
#include "registerrows.h"

#include <functional>

class RegisterService
{
public:
    virtual ~RegisterService() = default;

    // Every call that can fail throws FileError: the register or the
    // referee could not answer, or it refused; the reason is in Italian.

    // The account asking, and whether it sees every pupil.
    virtual QString account() = 0;
    virtual bool teacher() = 0;

    // The pupils with games in RANGE, by account.
    virtual QList<PupilRow> pupils(const RegisterRange &range) = 0;
    // ACCOUNT's games in RANGE, oldest first.
    virtual QList<GameRow> games(const QString &account, const RegisterRange &range) = 0;
    // ACCOUNT's wrong answers in RANGE by kind, every kind, most first.
    virtual QList<MistakeCount> mistakes(const QString &account, const RegisterRange &range) = 0;
    // One game's answers, in the order given.
    virtual QList<AnswerRow> answers(qint64 game) = 0;
    // Every answer in RANGE the caller may see, of ACCOUNT only unless it
    // is empty, handed to SINK a piece at a time, oldest first.
    virtual void exportAnswers(const RegisterRange &range, const QString &account,
                               const std::function<void(const QList<AnswerRow> &)> &sink) = 0;
    // Erases every game of ACCOUNT (teachers only). Gives how many.
    virtual int erasePupil(const QString &account) = 0;
    // A teacher's word on GAME: a game held for its pace confirmed, or any
    // game struck (teachers only). Each gives whether the record changed.
    virtual bool confirmGame(qint64 game) = 0;
    virtual bool strikeGame(qint64 game) = 0;
};
