// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The runtime services of the game's windows: dialogs, the date, the referee,
// loading a fresh window and the end of the program.
#pragma once

#include "refereeconnection.h"
#include "keyboardkeeper.h"
#include "tavolaservices.h"
#include "toolkititalian.h"

#include <QPointer>


class TavolaForm;
class QWidget;

class FormsRuntime : public TavolaServices
{
public:
    explicit FormsRuntime(const connection::RefereeConnection::Place &place);
    ~FormsRuntime() override;

    // Loads and shows the first Tavola, then runs the message loop until the
    // program ends. Returns the exit code.
    int run();

    Answer messageBox(const MessageBox &box) override;
    QString inputBox(const QString &prompt) override;
    QString shortDate() override;
    void showNewTavola() override;
    void endProgram() override;

    // The player closed the window through the window system.
    void windowClosed(TavolaForm *form);

protected:
    // Makes each new window, before its Load runs.
    virtual TavolaForm *newForm();

private:
    QWidget *dialogParent() const;
    void showProgramIcon();

    ToolkitItalian toolkitItalian;
    connection::RefereeConnection referee;
    KeyboardKeeper keyboard;
    QPointer<TavolaForm> current;
    bool ended = false;
    bool iconShown = false;
};
