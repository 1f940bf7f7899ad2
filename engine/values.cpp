// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "values.h"

#include "leadingnumber.h"

#include <QByteArray>

#include <cmath>
#include <cstdlib>

// Throws rather than returning, so the handler that hit it is abandoned.
void raiseOverflow()
{
    throw RuntimeError(6, "Overflow");
}

void raiseTypeMismatch()
{
    throw RuntimeError(13, "Tipo non corrispondente");
}

// The range is checked before the cast, so int16_t never wraps: 200 * 200 gives 40000 and raises
// overflow.
Integer Integer::checked(long long value)
{
    if (value < -32768 || value > 32767)
        raiseOverflow();
    return Integer(int16_t(value));
}

double checkedFloat(double value)
{
    // NaN and both infinities all raise.
    if (!std::isfinite(value))
        raiseOverflow();
    return value;
}

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}


} // namespace

double numericValue(const QString &text)
{
    // No character above Latin-1 is part of a number: "?" stands in for it.
    return rules::leadingNumber(text.toLatin1().toStdString());
}

double textToDouble(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Unlike numericValue, a blank text raises instead of giving 0.
    if (trimmed.isEmpty())
        raiseTypeMismatch();
    for (QChar c : trimmed) {
        if (!(isDigit(c) || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            raiseTypeMismatch();
    }
    const QByteArray latin = trimmed.toLatin1();
    char *end = nullptr;
    const double value = rules::parseDecimal(latin.constData(), &end);
    // Every character must be consumed: "1-2" passes the character filter but stops the parse at
    // "-", so it raises.
    if (end != latin.constData() + latin.size())
        raiseTypeMismatch();
    return checkedFloat(value);
}

Integer toInteger(double value)
{
    if (!std::isfinite(value))
        raiseOverflow();
    const double rounded = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    // The range is checked after rounding: 32767.4 gives 32767, but 32767.5 rounds to 32768 and
    // raises.
    if (rounded < -32768.0 || rounded > 32767.0)
        raiseOverflow();
    return Integer(int16_t(rounded));
}

QString formatNumber(double value, const QString &pattern)
{
    // llround takes halves away from zero, unlike toInteger: 2.5 shows as "3". With "00", -5 gives
    // "-05" and 123 stays "123".
    const long long whole = std::llround(value);
    if (pattern == QLatin1String("00")) {
        const QString digits = QString::number(std::llabs(whole)).rightJustified(2, u'0');
        return whole < 0 ? u'-' + digits : digits;
    }
    return QString::number(whole);
}
