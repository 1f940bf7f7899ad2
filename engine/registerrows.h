// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What the teacher's register holds, as rows: a pupil, one of their games,
// one answer, a count of one kind of mistake. The words (how a game ended,
// a verdict, a kind of mistake) are the referee's own, in Italian, shown as
// they come.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Days from FROM to TO, both included; a null date leaves that side open.
struct RegisterRange
{
    QDate from;
    QDate to;
};

// One account and its games in the range.
struct PupilRow
{
    QString account;
    // The names typed in its games, most used first.
    QStringList names;
    int games = 0;
    // The most right answers of one game.
    int best = 0;
    QDateTime lastPlayed;
};

struct GameRow
{
    // The game's number in the register and in its export.
    qint64 number = 0;
    QString account;
    QString name;
    QDateTime started;
    // Null for a game still running, or one whose referee was stopped.
    QDateTime ended;
    // "record", "non record", "tempo scaduto", "interrotta".
    QString ending;
    int right = 0;
    int wrong = 0;
};

struct AnswerRow
{
    qint64 game = 0;
    QDateTime at;
    QString account;
    QString name;
    int base = 0;
    int exponent = 0;
    QString typed;
    // "esatta", "sbagliata", "troppo presto", "fuori tempo".
    QString verdict;
    // For a wrong answer: "segno", "prodotto", "esponente di uno",
    // "esponente zero", "scambio", "altro"; otherwise empty.
    QString mistake;
    // From the question to the answer, on the referee's clock.
    qint64 millis = 0;
};

struct MistakeCount
{
    QString kind;
    int count = 0;
};
