// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game as app/main.cpp starts it, with the tracing runtime, a record
// directory of the tests' own and the tests' referee, which takes answers as
// fast as a script types them; with VORTALMO_E2E_PACED set, the real
// referee, which holds a quick answer's verdict until its floor.
#include "program.h"
#include "tracingruntime.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    return runProgram(argc, argv, [] {
        connection::RefereeConnection::Place place = connection::RefereeConnection::placeOfProgram();
        place.socketPath.clear();
        place.personalDirectory = QStringLiteral(VORTALMO_RECORD_DIR);
        place.refereeProgram = std::getenv("VORTALMO_E2E_PACED") ? QStringLiteral(VORTALMO_REAL_REFEREE)
                                                                 : QStringLiteral(VORTALMO_TEST_REFEREE);
        return std::make_unique<TracingRuntime>(place);
    });
}
