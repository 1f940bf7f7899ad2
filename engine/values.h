// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The value services the game relies on: checked 16-bit integers, the two
// ways of reading a number out of a text, rounding and the number
// patterns used on screen.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// An error that abandons the handler in which it happens. The window reports
// it and ends the program without storing anything.
class RuntimeError : public std::runtime_error
{
public:
    RuntimeError(int number, const char *description)
        : std::runtime_error(description), number(number)
    {
    }
    int number;
};

[[noreturn]] void raiseOverflow();
[[noreturn]] void raiseTypeMismatch();

// A signed 16-bit integer whose arithmetic raises the overflow error when
// the result leaves -32768..32767.
class Integer
{
public:
    constexpr Integer() = default;
    constexpr Integer(int16_t value) : value(value) { }
    static Integer checked(long long value);

    constexpr int toInt() const { return value; }
    constexpr operator int() const { return value; }

    Integer operator+(Integer other) const { return checked(static_cast<long long>(value) + other.value); }
    Integer operator-(Integer other) const { return checked(static_cast<long long>(value) - other.value); }
    Integer operator*(Integer other) const { return checked(static_cast<long long>(value) * other.value); }
    Integer operator-() const { return checked(-static_cast<long long>(value)); }
    Integer &operator+=(Integer other) { return *this = *this + other; }
    Integer &operator-=(Integer other) { return *this = *this - other; }

private:
    int16_t value = 0;
};

using Single = float;

// The number a text begins with: blanks, tabs and line feeds are skipped,
// then an optional sign, digits, an optional fraction and exponent; the rest
// is ignored. A text that begins with no number gives 0; a number beyond
// the range of a double gives an infinity of its sign.
double numericValue(const QString &text);

// A text that is a number, surrounded by blanks at most, to its value;
// anything else raises the type-mismatch error.
double textToDouble(const QString &text);

// A double to Integer: nearest, ties to even; overflow outside the range.
Integer toInteger(double value);

// A float operation whose result is not finite raises the overflow error.
double checkedFloat(double value);

// Formats a whole number with one of the patterns "#0", "###0", "####0",
// "00" or "" (plain decimal). "00" pads to two digits.
QString formatNumber(double value, const QString &pattern);
