// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register as the referee keeps it: every game it plays, its
// answers and how it ended. One narrow interface, so that another store (a
// school server's database) can take the place of the machine's own.
// Every call that fails throws Failure, with the reason in Italian.
#pragma once

#include "gamerules.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace referee {

// How a game ended, as the register keeps it.
enum class Ending {
    Left,      // it stopped before its time, or its referee did
    Record,    // its score was stored as the record
    NotRecord, // it asked to store, and the record was at least as good
    TimeOut,   // its fifteen minutes ran out
    Held,      // it would beat the record at a pace no hand keeps: it waits
               // for a teacher
    Struck,    // a teacher struck it
};

// One game as a teacher's confirmation or strike needs it.
struct GameSummary
{
    std::string account;
    std::string name;
    int right = 0;
    Ending ending = Ending::Left;
};

// Its word in the register's replies.
const char *endingWord(Ending ending);
// A verdict's word in the register's replies.
const char *verdictWord(rules::Outcome outcome);

// Which games a reading is about: one account's, or everyone's when
// ACCOUNT is empty; started from FROM to before UNTIL (seconds since the
// epoch; 0 leaves that side open).
struct Scope
{
    std::string account;
    std::time_t from = 0;
    std::time_t until = 0;
};

// One row of a reading, its fields as the protocol sends them.
using Row = std::vector<std::string>;
using RowSink = std::function<void(const Row &)>;

class Gradebook
{
public:
    virtual ~Gradebook() = default;

    // The game on this connection: it starts, each answer is judged, it ends.
    virtual void beginGame(const std::string &account, const std::string &name) = 0;
    virtual void nameGame(const std::string &name) = 0;
    virtual void keepAnswer(const std::string &typed, const rules::Verdict &verdict) = 0;
    virtual void endGame(Ending ending) = 0;
    // The number of the game on this connection; 0 before it begins.
    virtual long long currentGame() const = 0;

    // Game NUMBER, when the register has it; and a new ending for it.
    virtual bool summary(long long number, GameSummary *game) = 0;
    virtual void setEnding(long long number, Ending ending) = 0;

    // Readings, each row handed to SINK (protocol.h tells the fields).
    virtual void pupils(const Scope &scope, const RowSink &sink) = 0;
    virtual void games(const Scope &scope, const RowSink &sink) = 0;
    virtual void mistakes(const Scope &scope, const RowSink &sink) = 0;
    // Every answer of the games in SCOPE, or of game NUMBER only when it is
    // not 0 (and in SCOPE's account, when that is given).
    virtual void answers(const Scope &scope, long long number, const RowSink &sink) = 0;
    // The account game NUMBER was played by; empty when there is none.
    virtual std::string accountOf(long long number) = 0;
    // Erases every game of ACCOUNT; gives how many.
    virtual int erase(const std::string &account) = 0;
};

} // namespace referee
