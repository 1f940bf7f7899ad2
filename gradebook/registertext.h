// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// How the register writes a question, a day and a moment: the same in the
// window, in what a screen reader hears and in the export.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace gradebook {

// "(-2)^3", "5^2": a negative base in parentheses, as pupils write it.
QString questionText(int base, int exponent);

// dd/MM/yyyy
QString dayText(const QDate &day);
// dd/MM/yyyy HH:mm, local time; empty for a null moment.
QString minuteText(const QDateTime &at);
// dd/MM/yyyy HH:mm:ss, local time; empty for a null moment.
QString secondText(const QDateTime &at);
// HH:mm:ss, local time.
QString clockText(const QDateTime &at);

// The first day of the school year TODAY is in: 1 September.
QDate schoolYearStart(const QDate &today);

} // namespace gradebook
