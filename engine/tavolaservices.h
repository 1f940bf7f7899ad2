// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The runtime's services as the engine sees them: boxes, the date,
// a fresh window and the end of the program.
#pragma once

#include "dialogs.h"

#include <QString>

class TavolaServices
{
public:
    virtual ~TavolaServices() = default;

    virtual Answer messageBox(const MessageBox &box) = 0;
    // The typed text; Cancel gives "". Titled with the application's title.
    virtual QString inputBox(const QString &prompt) = 0;

    // Today in the short date format.
    virtual QString shortDate() = 0;

    // Loads a fresh Tavola and shows it; its Load runs inside this call.
    virtual void showNewTavola() = 0;

    // Stops the program: no later handler or event of this window runs.
    virtual void endProgram() = 0;
};
