// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Starts the game with Tavola as its window.
#include "formsruntime.h"
#include "program.h"

int main(int argc, char *argv[])
{
    return runProgram(argc, argv, [] { return std::make_unique<FormsRuntime>(connection::RefereeConnection::placeOfProgram()); });
}
