// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teachers' command line: the record and its history on standard
// output, the reset, a held game confirmed and a game struck. The referee
// decides who may do which; these only ask.
#pragma once

#include <QtGlobal>

namespace connection {
class RefereeConnection;
}

// Print in Italian; give the program's exit status.
int showRecord(connection::RefereeConnection &referee);
int resetRecord(connection::RefereeConnection &referee);
// A teacher's word on one game of the register: confirmed, or struck.
int confirmGame(connection::RefereeConnection &referee, qint64 number);
int strikeGame(connection::RefereeConnection &referee, qint64 number);
