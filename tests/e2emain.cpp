// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game as app/main.cpp starts it, with the tracing runtime and a record
// directory of the tests' own.
#include "program.h"
#include "tracingruntime.h"

int main(int argc, char *argv[])
{
    return runProgram(argc, argv, [] {
        RefereeConnection::Place place = RefereeConnection::placeOfProgram();
        place.socketPath.clear();
        place.personalDirectory = QStringLiteral(VORTALMO_RECORD_DIR);
        return std::make_unique<TracingRuntime>(place);
    });
}
