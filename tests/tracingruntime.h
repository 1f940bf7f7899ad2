// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The runtime of the end-to-end tests: the real one, which also prints each
// caption the engine writes and each box it opens on standard output, one
// line each ("caption lblScore 3", "box Vortalmo E' record"), so that a
// script can follow the game.
#pragma once

#include "formsruntime.h"

class TracingRuntime : public FormsRuntime
{
public:
    using FormsRuntime::FormsRuntime;

    Answer messageBox(const MessageBox &box) override;
    QString inputBox(const QString &prompt) override;

protected:
    TavolaForm *newForm() override;
};
