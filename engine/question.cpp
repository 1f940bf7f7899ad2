// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Posing a question: the referee's draw, the display and the record in sight.
#include "tavola.h"

#include "gamerules.h"

void Tavola::cmdNext_Click()
{
    using enum LabelName;

    // The referee draws: the question it judges is the one on screen.
    const PosedQuestion question = askQuestion();
    base = question.base;
    exponent = question.exponent;

    setCaption(lblNum1, formatNumber(base, QStringLiteral("#0")));
    setCaption(lblNum2, formatNumber(exponent, QStringLiteral("#0")));
    // Its value as the referee works it out, for what the window says.
    expectedAnswer = Integer::checked(rules::Question{base, exponent}.value());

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
