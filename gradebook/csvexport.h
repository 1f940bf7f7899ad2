// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The register's answers as a CSV file that a spreadsheet with Italian
// settings opens as columns: UTF-8 with a byte order mark, ';' between
// fields (',' is the Italian decimal comma), CRLF line ends. What a pupil
// typed never runs as a formula there.
#pragma once

#include "registerrows.h"

#include <QIODevice>
#include <QList>

namespace gradebook {

// Writes one line per answer; with HEADER, the byte order mark and the
// columns' names first. Called again without HEADER to add more lines.
void writeCsv(QIODevice &out, const QList<AnswerRow> &answers, bool header);

// One field as written: quoted when it holds a separator (';', or ',' or a
// tab, which Calc also splits on by default), a quote, a line end or blanks
// at either end; a TEXT field that a spreadsheet would take for a formula
// gets an apostrophe in front.
QString csvField(const QString &value, bool text);

} // namespace gradebook
