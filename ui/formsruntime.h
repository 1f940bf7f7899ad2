// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The runtime services of the game's windows: dialogs, chance, the date,
// loading a fresh window and the end of the program.
#pragma once

#include "recordfiles.h"
#include "tavola.h"
#include "toolkititalian.h"

#include <QPointer>

#include <random>

class TavolaForm;
class QWidget;

class FormsRuntime : public TavolaServices
{
public:
    // With tracing on, every caption the engine writes and every box shown
    // is printed on standard output, for the end-to-end test.
    explicit FormsRuntime(const QString &recordDirectory, bool tracing = false);
    ~FormsRuntime() override;

    // Loads and shows the first Tavola, then runs the message loop until the
    // program ends. Returns the exit code.
    int run();

    int messageBox(const QString &prompt, int buttons, const QString &title) override;
    QString inputBox(const QString &prompt) override;
    void randomize() override;
    double rnd() override;
    QString shortDate() override;
    void showNewTavola() override;
    void endProgram() override;

    // The player closed the window through the window system.
    void windowClosed(TavolaForm *form);

    void trace(const QString &what, const QString &name, const QString &text) const;

    TavolaForm *currentForm() const;

private:
    QWidget *dialogParent() const;

    ToolkitItalian toolkitItalian;
    PosixRecordFiles files;
    std::mt19937_64 generator;
    QPointer<TavolaForm> current;
    bool ended = false;
    bool tracing = false;
};
