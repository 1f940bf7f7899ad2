// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "answervalidator.h"

#include "keys.h"
#include "tavola.h"

#include <algorithm>

QValidator::State AnswerValidator::validate(QString &input, int &position) const
{
    QString kept;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (Tavola::answerKeyPasses(input.at(i).unicode()) && input.at(i).unicode() != KeyCode::Backspace)
            kept.append(input.at(i));
        else if (i < position)
            --position;
    }
    // The box's maximum length has cut a paste to four characters
    // before it comes here.
    input = kept;
    position = std::min(position, int(input.size()));
    return Acceptable;
}
