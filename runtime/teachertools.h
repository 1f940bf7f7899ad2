// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teachers' command line: the record and its history on standard
// output, and the reset. The referee decides who may reset; these only ask.
#pragma once

namespace connection {
class RefereeConnection;
}

// Print in Italian; give the program's exit status.
int showRecord(connection::RefereeConnection &referee);
int resetRecord(connection::RefereeConnection &referee);
