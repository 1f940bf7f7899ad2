// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The moment a program's first window is mapped on the display and exposed:
// what a pupil sees as "it has started", and what a program watching the
// display from outside would time. The game and the floor are timed alike.
#pragma once

#include "benchclock.h"

#include <QEvent>
#include <QObject>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

// Prints "mapped_ns <CLOCK_REALTIME ns>" when the first window is exposed,
// and ends the program at once.
class FirstMap : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window->isExposed()) {
                std::printf("mapped_ns %lld\n", realtimeNs());
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
        return false;
    }
};
