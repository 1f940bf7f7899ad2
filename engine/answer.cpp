// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Answer entry: the key filter and the evaluation of the typed answer.
#include "tavola.h"

#include "keys.h"

#include <array>
#include <cmath>

namespace {

const std::array<QString, 3> praises = {
    QStringLiteral("Esatto!!"),
    QStringLiteral("Sei okkk!!"),
    QStringLiteral("Continua così, sei grande!"),
};

} // namespace

bool Tavola::answerKeyPasses(int keyAscii)
{
    return keyAscii == '-' || (keyAscii >= '0' && keyAscii <= '9') || keyAscii == KeyCode::Backspace;
}

void Tavola::txtAnswer_KeyPress(Integer &keyAscii)
{
    if (answerKeyPasses(keyAscii))
        return;
    if (keyAscii == KeyCode::Enter) {
        evaluateAnswer();
        return;
    }
    keyAscii = KeyCode::Cancelled;
}

void Tavola::evaluateAnswer()
{
    using enum LabelName;

    // A pasted number beyond the 16-bit range is simply not the answer.
    const double typed = numericValue(controls.answerText());
    const double rounded = std::nearbyint(typed);
    const bool inRange = rounded >= -32768.0 && rounded <= 32767.0;
    const bool right = inRange && toInteger(typed) == expectedAnswer;

    if (right) {
        correctCount += 1;
        const Integer praise = toInteger(intPart(services.rnd() * 3) + 1);
        setCaption(lblMessage, praises.at(praise.toInt() - 1));
    } else {
        wrongCount += 1;
        setCaption(lblMessage, QStringLiteral("Sbagliato!! ") + formatNumber(expectedAnswer, QStringLiteral("####0")));
        setCaption(lblScore1, formatNumber(wrongCount, QStringLiteral("###0")));
    }
    setCaption(lblScore, formatNumber(correctCount, QStringLiteral("####0")));
    setCaption(lblScore2, formatNumber(correctCount + wrongCount, QStringLiteral("####0")));

    // Said when "Nuovo calcolo" takes the keyboard.
    describeVerdict(right);
    controls.setNextEnabled(true);
    controls.focusNext();
}
