// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The history of the record (storia.txt, beside the record files, so that a
// lab sharing one record shares its history): one line per change,
//   "<date time>\t<score>\t<account>\t<name>[\t<what> <game>]\n"
// A store names its game, "partita 17@aula3" (the game's number in the
// register of the machine aula3), when the register keeps it; a reset has
// the score "-" and no name; a teacher's confirmation of a held game reads
// "confermata <game>", a strike "annullata <game>" with the record as it is
// after the strike. Lines of 1.1 have no fifth field.
#pragma once

#include <string>
#include <vector>

namespace referee {

// How many of one account's stores the history keeps. Resets, confirmations
// and strikes are teachers' and always kept, so no pupil can push them out,
// nor another pupil's lines.
inline constexpr std::size_t storesPerAccount = 20;

inline constexpr char storedWhat[] = "partita";
inline constexpr char confirmedWhat[] = "confermata";
inline constexpr char struckWhat[] = "annullata";

// The whole lines of BYTES, each with its "\n"; a torn last line is dropped.
std::vector<std::string> historyLines(const std::string &bytes);

// LINES without the stores an account made beyond its last storesPerAccount.
std::vector<std::string> keptLines(const std::vector<std::string> &lines);

// What striking GAME does to the record, as the history tells it.
struct Strike
{
    // GAME's score and name are the record now: the last one standing.
    bool holdsRecord = false;
    std::string heldScore;
    std::string heldHolder;
    // The record it goes back to: the one standing before it, skipping
    // struck ones, since the last reset; empty (score and name) for none.
    std::string score;
    std::string holder;
};
Strike strikeOf(const std::vector<std::string> &lines, const std::string &game);

} // namespace referee
