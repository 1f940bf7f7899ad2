// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "keyboardkeeper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

KeyboardKeeper::KeyboardKeeper()
{
    watching.setSingleShot(true);
    watching.setInterval(1500);
    connect(&watching, &QTimer::timeout, this, &KeyboardKeeper::release);
    connect(qApp, &QApplication::focusChanged, this, &KeyboardKeeper::focusMoved);
}

QWidget *KeyboardKeeper::holder() const
{
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QMenuBar *>(focused))
        return lastControl;
    return focused;
}

void KeyboardKeeper::boxClosed(QWidget *closedOn)
{
    release();
    if (!closedOn || !closedOn->isVisible())
        return;
    keeping = closedOn;
    if (QApplication::focusWidget() != keeping)
        keeping->setFocus(Qt::OtherFocusReason);
    qApp->installEventFilter(this);
    watching.start();
}

void KeyboardKeeper::focusMoved(QWidget *, QWidget *now)
{
    const bool menuBar = qobject_cast<QMenuBar *>(now);
    if (now && !menuBar)
        lastControl = now;
    if (keeping && menuBar && now->window() == keeping->window()) {
        // Leaving the menu bar ends its keyboard mode.
        keeping->setFocus(Qt::OtherFocusReason);
    }
}

bool KeyboardKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (keeping && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const bool here = widget->window() == keeping->window();
        const bool freshAlt = event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt;
        const bool click = event->type() == QEvent::MouseButtonPress;
        if (here && (freshAlt || click))
            release();
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardKeeper::release()
{
    keeping = nullptr;
    watching.stop();
    qApp->removeEventFilter(this);
}
