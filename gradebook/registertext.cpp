// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registertext.h"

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

QString secondText(const QDateTime &at)
{
    return at.isNull() ? QString() : at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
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
