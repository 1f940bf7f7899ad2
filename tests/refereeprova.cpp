// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// vortalmo-referee-prova: the referee as installed, but for the answer
// floor: it takes answers at once, so that a test plays a whole game without
// waiting. Nothing of it ships; the floor is tested on the real referee.
#include "referee.h"

int main(int argc, char *argv[])
{
    return referee::run(argc, argv, {VORTALMO_RECORD_DIR, 0});
}
