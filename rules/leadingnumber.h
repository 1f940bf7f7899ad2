// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The number a text begins with, in plain C++ so that the referee, which
// has no Qt, reads a typed answer and a stored record exactly as the game
// does.
#pragma once

#include <string_view>

namespace rules {

// Blanks, tabs and line feeds are skipped wherever they stand; then an
// optional sign, digits, an optional fraction and an exponent (E or D); the
// rest is ignored. A text that begins with no number gives 0; a number
// beyond the range of a double gives an infinity of its sign. Bytes are
// read as Latin-1 characters: none above 0x7F is part of a number.
double leadingNumber(std::string_view text);

// strtod with "." as the decimal point whatever the machine's language: an
// Italian desktop would otherwise read "1.5" as 1.
double parseDecimal(const char *text, char **end);

} // namespace rules
