// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#pragma once

#include <QValidator>

// Text reaching the box by any road but the keyboard (pasted, dropped) is
// filtered as typing is: only the characters a key could have put there stay.
class AnswerValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};
