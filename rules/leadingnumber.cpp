// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "leadingnumber.h"

#include <cstdlib>
#include <string>

#include <locale.h>

namespace rules {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSkipped(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

double leadingNumber(std::string_view text)
{
    // Collect the leading number, skipping blanks wherever they stand.
    std::string number;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    bool exponentDigits = false;
    for (char c : text) {
        if (isSkipped(c))
            continue;
        const bool atStart = number.empty();
        const bool afterExponent = exponent && !exponentDigits && number.back() == 'E';
        if ((c == '-' || c == '+') && (atStart || afterExponent)) {
            number += c;
        } else if (isDigit(c)) {
            number += c;
            (exponent ? exponentDigits : digits) = true;
        } else if (c == '.' && !point && !exponent) {
            number += '.';
            point = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exponent) {
            number += 'E';
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (exponent && !exponentDigits) {
        // "12E" or "12E-": the exponent part is not a number, drop it.
        while (!number.empty() && !isDigit(number.back()) && number.back() != '.')
            number.pop_back();
    }
    // A number too large for a double reads as infinite rather than
    // failing: a record file edited by hand must not stop every game on the
    // machine.
    return parseDecimal(number.c_str(), nullptr);
}

double parseDecimal(const char *text, char **end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, end, cLocale);
}

} // namespace rules
