// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The two charts of a pupil, and the same figures in words for a screen
// reader: the right answers of each game over time, and the wrong answers
// by kind of mistake.
#pragma once

#include "registerrows.h"

#include <QChart>

namespace gradebook {

// A point per game, when it started against its right answers.
QChart *gamesChart(const QList<GameRow> &games);
// "12 partite dal 01/10/2026 al 12/12/2026: risposte esatte da 3 a 25,
// nell'ultima 20."
QString describeGames(const QList<GameRow> &games);

// A bar per kind, in the order given (most first), with its count.
QChart *mistakesChart(const QList<MistakeCount> &mistakes);
// "segno 5, prodotto 3, scambio 0." or "nessun errore."
QString describeMistakes(const QList<MistakeCount> &mistakes);

} // namespace gradebook
