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
    connect(qApp, &QApplication::focusChanged, this, &KeyboardKeeper::focusMoved);
    qApp->installEventFilter(this);
}

KeyboardKeeper::~KeyboardKeeper()
{
    qApp->removeEventFilter(this);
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
    if (!closedOn || !closedOn->isVisible())
        return;
    if (QApplication::focusWidget() != closedOn)
        closedOn->setFocus(Qt::OtherFocusReason);
    watch();
}

void KeyboardKeeper::watch()
{
    watching.start();
}

void KeyboardKeeper::focusMoved(QWidget *, QWidget *now)
{
    const bool menuBar = qobject_cast<QMenuBar *>(now);
    if (now && !menuBar)
        lastControl = now;
    if (watching.isActive() && menuBar && lastControl && lastControl->isVisible()
        && now->window() == lastControl->window()) {
        // Leaving the menu bar ends its keyboard mode.
        lastControl->setFocus(Qt::OtherFocusReason);
    }
}

bool KeyboardKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        // An Alt+letter chord clicked a button: its Alt may come up later.
        watch();
        break;
    case QEvent::KeyPress:
        // A fresh Alt of the player's own. A screen reader hands the keys
        // back to the window late, and not as they came from the keyboard:
        // only those that come straight from it are fresh.
        if (event->spontaneous() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt)
            watching.stop();
        break;
    case QEvent::MouseButtonPress:
        watching.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
