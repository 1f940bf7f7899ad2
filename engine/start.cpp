// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The start of a game: the name, the welcome, the clock and the stored record.
#include "tavola.h"

#include "ansi.h"

void Tavola::Form_Load()
{
    using enum LabelName;

    // No tick arrives while the two boxes are open.
    controls.setTimerEnabled(false);
    const QString name = inputBox(QStringLiteral("Come ti chiami"));
    messageBox(u' ' + name + QStringLiteral(" vediamo se sei un vero campione  "));
    setCaption(lblnome1, name);

    StartClock();
    referee.startGame(toAnsi(name));
    correctCount = 0;
    wrongCount = 0;

    readRecord();
}
