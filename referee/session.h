// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// One game on one connection: the referee reads the game's lines, plays by
// the rules and answers each line (protocol.h). Every wait is bounded: a
// line that does not come, a session that lasts too long, an answer the
// game does not take.
#pragma once

#include "caller.h"
#include "gamerules.h"
#include "gradebook.h"

#include <functional>
#include <string>

namespace referee {

class RecordDirectory;

class Session
{
public:
    // FD is the connection, DIRECTORY the record directory, BOOK the
    // register (none: the game is not kept); without PACED (the tests'
    // referee only) answers are taken at once and no pace is checked.
    Session(int fd, Caller caller, std::string directory, Gradebook *book, bool paced = true);

    // Serves the game until it leaves, ends the game, breaks the protocol
    // or a bound runs out. Nothing is stored but by a whole "REGISTRA".
    void run();
    // Whether the game sent a line at all: a connection opened only to be
    // closed again (a flood) sends none.
    bool heard() const { return heardAnything; }

private:
    // A line without its "\n", or false when none came within the bounds;
    // TOOLONG tells a line longer than a request can be.
    bool readLine(std::string *line, bool *tooLong);
    bool readBytes(std::size_t count, std::string *bytes);
    bool readName(const std::string &length, std::string *name);
    bool waitForInput();
    // Adds what came within the bounds to the buffer; false when the game
    // left or nothing came.
    bool receiveMore();
    // False when the session must end.
    bool handle(const std::string &line);
    bool handleGame(const std::string &command, const std::string &argument);
    bool begin(const std::string &argument);
    bool answer(const std::string &typed);
    bool store(const std::string &argument);
    bool hold(RecordDirectory &records, const std::string &holder);
    bool reset();
    bool judgeGame(const std::string &command, const std::string &argument);
    // Tells the verdict at AT, not sooner: a quick answer waits for its floor.
    void replyAt(rules::Millis at, const std::string &text);
    bool refuse(const std::string &reason);
    // The refusal of WHAT only a teacher or root may do.
    bool refuseNonTeacher(const std::string &what);
    void reply(const std::string &text);
    // Writes to the register while it works; the first failure is logged
    // and the game goes on unkept, with its record.
    void keep(const std::function<void()> &write);
    // How the game ends when its connection does.
    void endKeeping();

    int fd;
    Caller caller;
    std::string directory;
    Gradebook *book;
    bool keeping = false;
    rules::GameRules game;
    rules::Millis deadline;
    std::string buffer;
    bool finished = false;
    bool heardAnything = false;
};

// Now, on a clock that only goes forward.
rules::Millis monotonicMillis();

} // namespace referee
