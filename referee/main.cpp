// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// vortalmo-referee, the record service: the program built for this
// machine's record directory (see referee.h).
#include "referee.h"

int main(int argc, char *argv[])
{
    referee::Settings settings;
    settings.recordDirectory = VORTALMO_RECORD_DIR;
    settings.registerFile = VORTALMO_REGISTER_DIR "/registro.sqlite";
    settings.registerSettings = VORTALMO_CONFIG_DIR "/registro.conf";
    return referee::run(argc, argv, settings);
}
