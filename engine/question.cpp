// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Posing a question: the referee's draw, the display and the record in sight.
#include "tavola.h"

void Tavola::cmdNext_Click()
{
    using enum LabelName;

    // The referee draws: the question it judges is the one on screen.
    const PosedQuestion question = askQuestion();
    base = question.base;
    exponent = question.exponent;

    setCaption(lblNum1, formatNumber(base, QStringLiteral("#0")));
    setCaption(lblNum2, formatNumber(exponent, QStringLiteral("#0")));
    expectedAnswer = toInteger(power(base, exponent));

    // A screen reader says the question when the box takes the keyboard: the
    // box is named first, and emptied only once it has the keyboard. Emptied
    // before, it would draw the screen reader to it silently, and the move
    // of the keyboard that follows would go unsaid.
    controls.setAnswerName(spokenQuestion());
    controls.focusAnswer();
    controls.setNextEnabled(false);
    controls.setAnswerText(QString());
    setCaption(lblMessage, QString());

    // One more right answer than the stored record: tell the player.
    const double record = numericValue(caption(lblpunti));
    const double score = textToDouble(caption(lblScore));
    if (record + 1 == score)
        messageBox(QStringLiteral("E' record"));
}
