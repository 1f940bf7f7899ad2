// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// How soon after its question a person can give an answer, at the fastest:
// seeing the question, recalling the power, and typing each key of the
// answer and its Enter. The README gives each figure's source.
#pragma once

#include <cstdint>
#include <string_view>

namespace rules {

// Milliseconds on a clock that only goes forward.
using Millis = std::int64_t;

// A simple visual reaction.
inline constexpr Millis seeingMillis = 250;
// Recalling a known arithmetic fact, at its fastest.
inline constexpr Millis recallMillis = 400;
// One key, at a fast typist's pace.
inline constexpr Millis keyMillis = 120;
// "-512" and its Enter: the longest answer to any question the game asks.
// A longer text is typed no slower for the floor, so a quick answer is
// never held long.
inline constexpr int mostKeys = 5;

// The floor for TYPED, the answer as sent: no person answers sooner.
Millis answerFloor(std::string_view typed);

} // namespace rules
