// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Answer entry: the key filter and the evaluation of the typed answer.
#include "tavola.h"

#include "keys.h"

#include <array>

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

    // The referee judges and counts; the window shows its verdict.
    const Verdict verdict = askVerdict();
    if (verdict.outcome == Verdict::Outcome::Right || verdict.outcome == Verdict::Outcome::Wrong) {
        correctCount = verdict.right;
        wrongCount = verdict.wrong;
    }
    switch (verdict.outcome) {
    case Verdict::Outcome::Lost:
        // Nothing to show of this answer: the next question comes from the
        // new referee, as after any answer.
        controls.setNextEnabled(true);
        controls.focusNext();
        return;
    case Verdict::Outcome::TimeOver:
        // The referee's clock ran out first (the window's stands still while
        // a box is open): the game ends as on the last tick.
        EndGame();
        return;
    case Verdict::Outcome::Right:
        setCaption(lblMessage, praises.at(verdict.praise - 1));
        break;
    case Verdict::Outcome::Wrong:
        setCaption(lblMessage, QStringLiteral("Sbagliato!! ") + formatNumber(verdict.expected, QStringLiteral("####0")));
        setCaption(lblScore1, formatNumber(wrongCount, QStringLiteral("###0")));
        break;
    }
    setCaption(lblScore, formatNumber(correctCount, QStringLiteral("####0")));
    setCaption(lblScore2, formatNumber(correctCount + wrongCount, QStringLiteral("####0")));

    // Said when "Nuovo calcolo" takes the keyboard.
    describeVerdict(verdict.outcome == Verdict::Outcome::Right);
    controls.setNextEnabled(true);
    controls.focusNext();
}
