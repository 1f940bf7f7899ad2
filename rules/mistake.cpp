// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "mistake.h"

#include "gamerules.h"

namespace rules {

namespace {

// BASE to EXPONENT in 64 bits: every power the game asks, one above, and
// the exponent raised to the base, fit (9 to 12 is the largest).
bool power(long long base, int exponent, long long *result)
{
    if (exponent < 0) {
        // Only 1 and -1 have whole powers below zero.
        if (base != 1 && base != -1)
            return false;
        exponent = -exponent;
    }
    long long value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= base;
    *result = value;
    return true;
}

bool isPower(long long value, long long base, int exponent)
{
    long long result = 0;
    return exponent >= 0 && power(base, exponent, &result) && result == value;
}

} // namespace

Mistake classify(const Question &question, int value)
{
    const long long b = question.base;
    const int e = question.exponent;
    const long long right = question.value();
    long long swapped = 0;
    if (value == right)
        return Mistake::None;
    if (e == 0 && (value == 0 || value == b))
        return Mistake::ZeroExponent;
    if (value == -right)
        return Mistake::Sign;
    if (value == b * e)
        return Mistake::Product;
    if (power(e, int(b), &swapped) && value == swapped)
        return Mistake::Swapped;
    if (isPower(value, b, e + 1) || isPower(value, b, e - 1))
        return Mistake::OffByOne;
    return Mistake::Other;
}

std::string_view mistakeWord(Mistake mistake)
{
    switch (mistake) {
    case Mistake::None:
        return "";
    case Mistake::ZeroExponent:
        return "esponente zero";
    case Mistake::Sign:
        return "segno";
    case Mistake::Product:
        return "prodotto";
    case Mistake::Swapped:
        return "scambio";
    case Mistake::OffByOne:
        return "esponente di uno";
    case Mistake::Other:
        break;
    }
    return "altro";
}

} // namespace rules
