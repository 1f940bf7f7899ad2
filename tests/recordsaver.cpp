// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Plays game after game against one record directory, each ending on Exit
// with a score that beats the one before, as a class full of pupils does on
// the lab's server. The record tests run many of these at once, and kill
// some of them in the middle of a save.
//
// usage: recordsaver REFEREE DIRECTORY FIRST_SCORE NAME ROUNDS [STEP]
//
// Round i ends with FIRST_SCORE + i * STEP right answers. The player is
// called NAME, a blank and the score, so every stored pair can be checked.
// After each round it prints "<score> stored" or "<score> kept" on its own
// line. Exit status 0, or 1 when a game showed an error box. It leads a
// process group of its own, so that a test can kill it together with the
// referee it runs. The referee is the tests' one, which takes answers at once.
#include "fakes.h"
#include "refereeconnection.h"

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
        std::fprintf(stderr, "usage: %s REFEREE DIRECTORY FIRST_SCORE NAME ROUNDS [STEP]\n", argv[0]);
        return 2;
    }
    ::setpgid(0, 0);
    const QString referee = QString::fromLocal8Bit(argv[1]);
    const QString directory = QString::fromLocal8Bit(argv[2]);
    const int firstScore = QByteArray(argv[3]).toInt();
    const QString name = QString::fromLocal8Bit(argv[4]);
    const int rounds = QByteArray(argv[5]).toInt();
    const int step = argc == 7 ? QByteArray(argv[6]).toInt() : 0;

    connection::RefereeConnection files({QString(), referee, directory});
    for (int round = 0; round < rounds; ++round) {
        const int score = firstScore + round * step;
        FakeControls controls;
        FakeServices services;
        Tavola tavola(controls, services, files);

        services.typedNames.enqueue(playerName(name, score));
        tavola.raise(Tavola::Event::Load);
        // Each question answered right, as the referee asked it.
        for (int answer = 0; answer < score; ++answer) {
            tavola.raise(Tavola::Event::Activate);
            const int base = controls.caption(LabelName::lblNum1).toInt();
            const int exponent = controls.caption(LabelName::lblNum2).toInt();
            int value = 1;
            for (int i = 0; i < exponent; ++i)
                value *= base;
            controls.answer = QString::number(value);
            Integer enter = KeyCode::Enter;
            tavola.raise(Tavola::Event::AnswerKeyPress, enter);
        }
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
