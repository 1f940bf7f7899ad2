// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Posing a question: the draw, the display and the record in sight.
#include "tavola.h"

void Tavola::cmdNext_Click()
{
    using enum LabelName;

    // Magnitude, sign and exponent: one draw each, between two re-seedings.
    services.randomize();
    base = toInteger(intPart(services.rnd() * 11) + 2);
    if (toInteger(intPart(services.rnd() * 3) + 1) == 1)
        base = -base;
    if (base > 3 || base < -3)
        exponent = toInteger(intPart(services.rnd() * 3));
    else if (base == 2 || base == -2)
        exponent = toInteger(intPart(services.rnd() * 9) + 1);
    else
        exponent = toInteger(intPart(services.rnd() * 5) + 1);
    // The praise for a right answer is drawn from this seed.
    services.randomize();

    setCaption(lblNum1, formatNumber(base, QStringLiteral("#0")));
    setCaption(lblNum2, formatNumber(exponent, QStringLiteral("#0")));
    expectedAnswer = toInteger(power(base, exponent));

    // A screen reader says the question as the box takes the keyboard, or at
    // once if the box has it already. The box is emptied only after: emptied
    // before, it would draw the screen reader to it silently, and the move
    // of the keyboard that follows would go unsaid.
    poseAloud();
    controls.setNextEnabled(false);
    controls.setAnswerText(QString());
    setCaption(lblMessage, QString());

    // One more right answer than the stored record: tell the player.
    const double record = numericValue(caption(lblpunti));
    const double score = textToDouble(caption(lblScore));
    if (record + 1 == score)
        messageBox(spokenAs(notice(QStringLiteral("E' record")), spokenRecordBeaten()));
}
