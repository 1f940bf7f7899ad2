// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The floor: the least a Qt Widgets program costs. One 817x617 window with a
// label, shown; when it has been painted the program reports and quits.
//
//   bench_floor startup   prints "painted_ns <CLOCK_REALTIME ns>"
//   bench_floor memory    prints "vmhwm_kib <peak resident KiB>"
#include "benchclock.h"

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
    FirstPaint(QWidget *window, bool memory) : window(window), memory(memory) { }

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
        if (memory)
            std::printf("vmhwm_kib %ld\n", statusKiB("VmHWM"));
        else
            std::printf("painted_ns %lld\n", realtimeNs());
        std::fflush(stdout);
        std::_Exit(0);
    }

    QWidget *window;
    bool memory;
    bool seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool memory = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(817, 617);
    QLabel label(QStringLiteral("Come ti chiami"), &window);
    label.move(16, 16);
    FirstPaint watcher(&window, memory);
    application.installEventFilter(&watcher);
    window.show();
    return application.exec();
}
