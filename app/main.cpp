// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Starts the game with Tavola as its window.
#include "commandline.h"
#include "formsruntime.h"

#include <QApplication>
#include <QStyleFactory>

#ifndef VORTALMO_TRACE
#define VORTALMO_TRACE false
#endif

int main(int argc, char *argv[])
{
    if (const auto status = CommandLine::handle(argc, argv))
        return *status;
    CommandLine::DisplayGuard guard;
    QApplication application(argc, argv);
    guard.release();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    FormsRuntime runtime(QStringLiteral(VORTALMO_RECORD_DIR), VORTALMO_TRACE);
    return runtime.run();
}
