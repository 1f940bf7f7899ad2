// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record service as the engine sees it: the referee that draws each
// question, judges each answer, counts, and keeps the record. The engine
// shows what it says; it never draws or judges by itself.
#pragma once

#include "values.h"

#include <QByteArray>
#include <QString>

// A record operation that failed: which file, and why, in words for the player.
struct FileError
{
    QString path;
    QString reason;
};

// The stored record as read: the two files' whole contents, 8-bit text.
struct StoredRecord
{
    QByteArray score;
    QByteArray holder;
};

struct PosedQuestion
{
    Integer base;
    Integer exponent;
};

struct Verdict
{
    enum class Outcome {
        Right,    // counted right; praise is 1 to 3
        Wrong,    // counted wrong
        TimeOver, // not counted: the service's clock says the game is over
        Lost,     // not counted: the referee went away, a new one takes over
                  // with the next question
    };
    Outcome outcome = Outcome::Wrong;
    int praise = 0;
    Integer expected;
    Integer right;
    Integer wrong;
};

// What became of a score offered as the record.
enum class Saved {
    Stored,
    NotBeaten, // the record counts at least as much
    Held,      // it would beat the record, but came at a pace no hand keeps:
               // it waits for a teacher to confirm it
};

// One game at a time. Every call that can fail throws FileError; then
// nothing has changed.
class RecordService
{
public:
    virtual ~RecordService() = default;

    // A new game of PLAYER, the name typed (8-bit text): the service's clock
    // starts, and the teacher's register keeps the game under that name.
    // Never throws: a referee that cannot be reached says so at the next
    // call.
    virtual void startGame(const QByteArray &player) = 0;

    // Creates each missing record file empty, then reads the two together:
    // nobody sees one player's score beside another's name.
    virtual StoredRecord readRecord() = 0;

    // The next question; it replaces one still open.
    virtual PosedQuestion nextQuestion() = 0;

    // The verdict on TYPED, the answer box's text, and the counts so far.
    virtual Verdict judge(const QString &typed) = 0;

    // Stores the service's own count of right answers with HOLDER (8-bit
    // text) as the record, unless the record counts at least as much
    // (another player may have stored a better one meanwhile); ends the
    // game. Returns what became of it.
    virtual Saved saveRecord(const QByteArray &holder) = 0;

    // What the player must be told once about where the record is kept (the
    // class's record could not be reached), or nothing.
    virtual QString takeNotice() = 0;
};
