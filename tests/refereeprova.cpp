// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// vortalmo-referee-prova: the referee as installed, but for the answer
// floor and the pace: it takes answers at once, so that a test plays a whole
// game without waiting. Nothing of it ships; the floor and the pace are
// tested on the real referee.
#include "referee.h"

int main(int argc, char *argv[])
{
    referee::Settings settings;
    settings.recordDirectory = VORTALMO_RECORD_DIR;
    settings.paced = false;
    settings.registerFile = VORTALMO_REGISTER_DIR "/registro.sqlite";
    settings.registerSettings = VORTALMO_CONFIG_DIR "/registro.conf";
    return referee::run(argc, argv, settings);
}
