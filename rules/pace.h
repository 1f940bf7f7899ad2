// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A game's pace: how far past its floor each answer came. A pace no hand
// keeps marks the game for a teacher, and it takes no record until one
// confirms it. The README says why each bound is what it is.
#pragma once

#include "answerfloor.h"

#include <vector>

namespace rules {

// Fewer answers than this tell nothing of a pace.
inline constexpr int paceAnswers = 10;
// Half of a game's answers or more within this of their floor: every step
// at its fastest, answer after answer.
inline constexpr Millis quickestMedian = 300;
// The middle half of a game's answers within this of each other, past
// their floors: recall alone varies more than that from fact to fact.
inline constexpr Millis narrowestSpread = 100;

class Pace
{
public:
    // An answer that came MILLIS after its question, whose floor was FLOOR.
    void add(Millis millis, Millis floor);
    // Whether the answers so far came faster, or more evenly, than a hand
    // gives them.
    bool beyondHands() const;

private:
    std::vector<Millis> slack;
};

} // namespace rules
