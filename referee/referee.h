// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// vortalmo-referee: plays each game with the pupil and keeps the record.
//
// Installed, systemd starts it on the first connection to its socket, as
// the system user "games", which no pupil can signal, stop, trace or slow
// down; the record directory is writable by that user alone. Its front door
// (frontdoor.h) gives each game a worker of its own. It draws
// every question, judges every answer, counts and keeps the clock, so the
// score it stores is its own. It trusts nothing of the game: not a line
// beyond what the protocol allows, not how long the game takes to send one.
//
// Run by the game itself, over a socket pair, on a directory of the player's
// own (the build tree, the tests, a machine without the service), it does
// the same work with no more rights than the player.
//
//   vortalmo-referee                    the machine's referee, on the socket
//                                       systemd passes it
//   vortalmo-referee --personale DIR [--registro FILE]
//                                       the player's own record in DIR,
//                                       its games kept in FILE
//
// Protocol: see protocol.h.
#pragma once

#include "gamerules.h"

#include <string>

namespace referee {

// What a referee program is built with.
struct Settings
{
    // The machine's record directory.
    std::string recordDirectory;
    // Answers wait for their floor and each game's pace is checked; only
    // the tests' referee plays without.
    bool paced = true;
    // The machine's register, on its own disk, and its settings file.
    std::string registerFile;
    std::string registerSettings;
};

// The whole program: serves the game on standard input until it ends.
// Gives the exit status.
int run(int argc, char *argv[], const Settings &settings);

} // namespace referee
