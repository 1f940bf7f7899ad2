// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The rules of one game, in plain C++: the draw of each question, the
// judging of each answer, the count and the game's clock. The record
// service plays every game by them, so the score it stores is one it
// counted itself.
#pragma once

#include "answerfloor.h"
#include "mistake.h"
#include "pace.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace rules {

// A game lasts fifteen minutes.
inline constexpr Millis gameLength = 15 * 60 * 1000;
// The window's clock stands still while one of its boxes is open ("E'
// record", the confirmations), so a game seen on screen runs a little
// longer than fifteen minutes: answers are counted this much longer.
inline constexpr Millis clockGrace = 60 * 1000;

struct Question
{
    int base = 0;
    int exponent = 0;
    int value() const;
};

enum class Outcome {
    Right,    // counted right; praise tells which praise
    Wrong,    // counted wrong; expected is the right value
    TimeOver, // not counted: the fifteen minutes are over
};

struct Verdict
{
    Outcome outcome = Outcome::Wrong;
    int praise = 0; // 1 to 3 for a right answer
    int expected = 0;
    int right = 0;
    int wrong = 0;
    // What was asked, how long after it the answer came, and for a wrong
    // answer its kind: what the register keeps of each answer.
    Question question;
    Millis millis = 0;
    Mistake mistake = Mistake::None;
    // When the verdict may be told: an answer that came before its floor
    // is judged as it came, and its verdict waits for the floor.
    Millis shownAt = 0;
};

class GameRules
{
public:
    // RANDOM gives the next value in [0, 1).
    using Random = std::function<double()>;
    // Without PACED, answers are taken at once and the pace is not
    // checked: only the tests' referee plays so.
    explicit GameRules(Random random, bool paced = true);

    // The fifteen minutes begin at NOW.
    void start(Millis now);
    bool started() const { return startedAt >= 0; }
    // Whether the fifteen minutes are over at NOW.
    bool over(Millis now) const { return started() && now - startedAt >= gameLength; }

    // Draws the next question; it replaces one still open.
    Question pose(Millis now);
    bool questionOpen() const { return open; }

    // Judges TYPED, the answer box's text, against the open question.
    // Only while a question is open.
    Verdict judge(std::string_view typed, Millis now);

    int right() const { return rightCount; }
    int wrong() const { return wrongCount; }
    // Whether the answers so far came at a pace no hand keeps.
    bool beyondHands() const { return paced && pace.beyondHands(); }

private:
    Random random;
    bool paced;
    Pace pace;
    Question question;
    Millis startedAt = -1;
    Millis posedAt = 0;
    bool open = false;
    int rightCount = 0;
    int wrongCount = 0;
};

// The answer box's text as the number it holds: the number the text begins
// with, rounded to the nearest whole number (ties to even). A number beyond
// the 16-bit range never matches a question and gives false.
bool typedValue(std::string_view typed, int *value);

} // namespace rules
