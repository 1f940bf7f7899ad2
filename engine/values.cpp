// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "values.h"

#include <QByteArray>

#include <cmath>
#include <cstdlib>
#include <locale.h>

void raiseOverflow()
{
    throw RuntimeError(6, "Overflow");
}

void raiseTypeMismatch()
{
    throw RuntimeError(13, "Tipo non corrispondente");
}

Integer Integer::checked(long long value)
{
    if (value < -32768 || value > 32767)
        raiseOverflow();
    return Integer(int16_t(value));
}

double checkedFloat(double value)
{
    if (!std::isfinite(value))
        raiseOverflow();
    return value;
}

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSkipped(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Numbers are read with "." as the decimal point whatever the machine's
// language: an Italian desktop would otherwise read "1.5" as 1.
double parseDouble(const char *text, char **end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, end, cLocale);
}

} // namespace

double numericValue(const QString &text)
{
    // Collect the leading number, skipping blanks wherever they stand.
    QByteArray number;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    bool exponentDigits = false;
    for (QChar c : text) {
        if (isSkipped(c))
            continue;
        const bool atStart = number.isEmpty();
        const bool afterExponent = exponent && !exponentDigits && (number.endsWith('E') || number.endsWith('e'));
        if ((c == u'-' || c == u'+') && (atStart || afterExponent)) {
            number.append(char(c.unicode()));
        } else if (isDigit(c)) {
            number.append(char(c.unicode()));
            (exponent ? exponentDigits : digits) = true;
        } else if (c == u'.' && !point && !exponent) {
            number.append('.');
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exponent) {
            number.append('E');
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (exponent && !exponentDigits) {
        // "12E" or "12E-": the exponent part is not a number, drop it.
        while (!number.isEmpty() && !isDigit(QChar(number.back())) && number.back() != '.')
            number.chop(1);
    }
    // A number too large for a double reads as infinite rather than failing:
    // a record file edited by hand must not stop every game on the machine.
    return parseDouble(number.constData(), nullptr);
}

double textToDouble(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        raiseTypeMismatch();
    for (QChar c : trimmed) {
        if (!(isDigit(c) || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            raiseTypeMismatch();
    }
    const QByteArray latin = trimmed.toLatin1();
    char *end = nullptr;
    const double value = parseDouble(latin.constData(), &end);
    if (end != latin.constData() + latin.size())
        raiseTypeMismatch();
    return checkedFloat(value);
}

Integer toInteger(double value)
{
    if (!std::isfinite(value))
        raiseOverflow();
    const double rounded = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    if (rounded < -32768.0 || rounded > 32767.0)
        raiseOverflow();
    return Integer(int16_t(rounded));
}

double intPart(double value)
{
    return std::floor(value);
}

double power(double base, double exponent)
{
    return checkedFloat(std::pow(base, exponent));
}

QString formatNumber(double value, const QString &pattern)
{
    const long long whole = std::llround(value);
    if (pattern == QLatin1String("00")) {
        const QString digits = QString::number(std::llabs(whole)).rightJustified(2, u'0');
        return whole < 0 ? u'-' + digits : digits;
    }
    return QString::number(whole);
}
