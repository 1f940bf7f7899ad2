// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registertext.h"

#include <cstdio>

namespace gradebook {

QString questionText(int base, int exponent)
{
    const QString shownBase = base < 0 ? QStringLiteral("(%1)").arg(base) : QString::number(base);
    return shownBase + QLatin1Char('^') + QString::number(exponent);
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString minuteText(const QDateTime &at)
{
    return at.isNull() ? QString() : at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Written by hand rather than through a format string: an export writes
// one for every answer of a year.
QString secondText(const QDateTime &at)
{
    if (at.isNull())
        return QString();
    const QDateTime local = at.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", day.day(), day.month(), day.year(), time.hour(),
                  time.minute(), time.second());
    return QString::fromLatin1(text);
}

QString clockText(const QDateTime &at)
{
    return at.isNull() ? QString() : at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QDate schoolYearStart(const QDate &today)
{
    const int year = today.month() >= 9 ? today.year() : today.year() - 1;
    return QDate(year, 9, 1);
}

} // namespace gradebook
