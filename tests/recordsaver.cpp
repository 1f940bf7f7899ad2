// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Plays game after game against one record directory, each ending on Exit
// with a score that beats the one before, as a class full of pupils does on
// the lab's server. The record tests run many of these at once, and kill
// some of them in the middle of a save.
//
// usage: recordsaver KEEPER DIRECTORY FIRST_SCORE NAME ROUNDS [STEP]
//
// Round i ends with FIRST_SCORE + i * STEP right answers. The player is
// called NAME, a blank and the score, so every stored pair can be checked.
// After each round it prints "<score> stored" or "<score> kept" on its own
// line. Exit status 0, or 1 when a game showed an error box. It leads a
// process group of its own, so that a test can kill it together with the
// keeper it runs.
#include "fakes.h"
#include "keeperrecordfiles.h"

#include <cstdio>

#include <unistd.h>

// The player's name for a score: the record tests check the pairs with it.
static QString playerName(const QString &name, int score)
{
    return name + u' ' + QString::number(score);
}

int main(int argc, char **argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s KEEPER DIRECTORY FIRST_SCORE NAME ROUNDS [STEP]\n", argv[0]);
        return 2;
    }
    ::setpgid(0, 0);
    const QString keeper = QString::fromLocal8Bit(argv[1]);
    const QString directory = QString::fromLocal8Bit(argv[2]);
    const int firstScore = QByteArray(argv[3]).toInt();
    const QString name = QString::fromLocal8Bit(argv[4]);
    const int rounds = QByteArray(argv[5]).toInt();
    const int step = argc == 7 ? QByteArray(argv[6]).toInt() : 0;

    KeeperRecordFiles files(keeper, directory);
    for (int round = 0; round < rounds; ++round) {
        const int score = firstScore + round * step;
        FakeControls controls;
        FakeServices services;
        Tavola tavola(controls, services, files);

        services.typedNames.enqueue(playerName(name, score));
        tavola.raise(Tavola::Event::Load);
        controls.captions[LabelName::lblScore] = QString::number(score);
        services.answers.enqueue(Answer::Yes);
        tavola.raise(Tavola::Event::ExitClick);

        bool stored = false;
        for (const QString &prompt : services.prompts()) {
            if (prompt.startsWith(QLatin1String("Non riesco")) || prompt.startsWith(QLatin1String("Errore"))) {
                std::fprintf(stderr, "round %d: %s\n", round, qPrintable(prompt));
                return 1;
            }
            if (prompt.startsWith(QLatin1String("Ok ho registrato")))
                stored = true;
        }
        if (!tavola.hasEnded()) {
            std::fprintf(stderr, "round %d: the game did not end on Exit\n", round);
            return 1;
        }
        std::printf("%d %s\n", score, stored ? "stored" : "kept");
        std::fflush(stdout);
    }
    return 0;
}
