// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "gamerules.h"

#include "leadingnumber.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rules {

namespace {

// A whole number from 0 to COUNT - 1, from a value in [0, 1).
int pick(double r, int count)
{
    const int value = int(std::floor(r * count));
    // A generator that gives 1.0 (or more) must not leave the table.
    return value < 0 ? 0 : (value >= count ? count - 1 : value);
}

} // namespace

int Question::value() const
{
    int result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

GameRules::GameRules(Random random, bool paced) : random(std::move(random)), paced(paced) { }

void GameRules::start(Millis now)
{
    startedAt = now;
}

// Magnitude 2 to 12, negative one time in three, then the exponent by the
// magnitude: 1 to 9 for 2, 1 to 5 for 3, 0 to 2 from 4 up.
Question GameRules::pose(Millis now)
{
    Question next;
    next.base = pick(random(), 11) + 2;
    if (pick(random(), 3) == 0)
        next.base = -next.base;
    const int magnitude = next.base < 0 ? -next.base : next.base;
    if (magnitude > 3)
        next.exponent = pick(random(), 3);
    else if (magnitude == 2)
        next.exponent = pick(random(), 9) + 1;
    else
        next.exponent = pick(random(), 5) + 1;
    question = next;
    posedAt = now;
    open = true;
    return next;
}

Verdict GameRules::judge(std::string_view typed, Millis now)
{
    Verdict verdict;
    verdict.question = question;
    verdict.millis = now - posedAt;
    verdict.expected = question.value();
    verdict.shownAt = now;
    if (now - startedAt > gameLength + clockGrace) {
        verdict.outcome = Outcome::TimeOver;
    } else {
        const Millis floor = answerFloor(typed);
        if (paced) {
            verdict.shownAt = std::max(now, posedAt + floor);
            pace.add(verdict.millis, floor);
        }
        int value = 0;
        open = false;
        if (typedValue(typed, &value) && value == verdict.expected) {
            ++rightCount;
            verdict.outcome = Outcome::Right;
            verdict.praise = pick(random(), 3) + 1;
        } else {
            ++wrongCount;
            verdict.outcome = Outcome::Wrong;
            verdict.mistake = typedValue(typed, &value) ? classify(question, value) : Mistake::Other;
        }
    }
    verdict.right = rightCount;
    verdict.wrong = wrongCount;
    return verdict;
}

bool typedValue(std::string_view typed, int *value)
{
    const double rounded = std::nearbyint(leadingNumber(typed));
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return false;
    *value = int(rounded);
    return true;
}

} // namespace rules
