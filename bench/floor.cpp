// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The floor: the least a Qt Widgets program costs.
//
//   bench_floor startup   the smallest program: a window with one label;
//                         prints "mapped_ns <CLOCK_REALTIME ns>" when it is
//                         mapped, and quits
//   bench_floor memory [W H]
//                         a window as large as the game's (or W x H, as
//                         large as the register's) with a label; prints
//                         "vmhwm_kib <peak resident KiB>" once painted
#include "benchclock.h"
#include "firstmap.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : window(window) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == window) {
                seen = true;
                // The turn after the paint: the back buffer has gone to the display.
                QTimer::singleShot(0, [this] { report(); });
            }
        }
        return false;
    }

private:
    void report()
    {
        dumpSmaps();
        std::printf("vmhwm_kib %ld\n", statusKiB("VmHWM"));
        std::fflush(stdout);
        std::_Exit(0);
    }

    QWidget *window;
    bool seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool memory = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    QApplication application(argc, argv);
    if (!memory) {
        FirstMap watcher;
        application.installEventFilter(&watcher);
        QLabel label(QStringLiteral("Come ti chiami"));
        label.show();
        return application.exec();
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(argc > 3 ? std::atoi(argv[2]) : 817, argc > 3 ? std::atoi(argv[3]) : 617);
    QLabel label(QStringLiteral("Come ti chiami"), &window);
    label.move(16, 16);
    FirstPaint watcher(&window);
    application.installEventFilter(&watcher);
    window.show();
    return application.exec();
}
