// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The kind of a wrong answer: the mistakes this game exists to correct,
// told apart so that a teacher sees which ones a pupil keeps making.
#pragma once

#include <string_view>

namespace rules {

struct Question;

enum class Mistake {
    None,         // the answer is right
    ZeroExponent, // 0, or the base itself, for a power 0
    Sign,         // the right size with the wrong sign
    Product,      // the base times the exponent
    Swapped,      // the exponent raised to the base
    OffByOne,     // the power one above or one below
    Other,        // anything else, or no number at all
};

// The kind of VALUE as an answer to QUESTION; when more than one fits, the
// first in the order above. None when VALUE is right.
Mistake classify(const Question &question, int value);

// Its word in the register and its export, in Italian.
std::string_view mistakeWord(Mistake mistake);

} // namespace rules
