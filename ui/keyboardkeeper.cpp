/*
 * Keeps the keyboard on the widget a box closed on: boxClosed records that widget as holder,
 * focusChanged sends any menu bar in its window back to it, and release clears the holder. A fresh
 * Alt press or a mouse press in that window ends the guard early, and so does the single-shot
 * timer.
 */
#include "keyboardkeeper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

KeyboardKeeper::KeyboardKeeper()
{
    watching.setSingleShot(true);
    // Guards for 1.5 seconds after boxClosed; after that a menu bar keeps the focus it gets.
    watching.setInterval(1500);
    connect(&watching, &QTimer::timeout, this, &KeyboardKeeper::release);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void KeyboardKeeper::boxClosed(QWidget *closedOn)
{
    release();
    if (!closedOn || !closedOn->isVisible())
        return;
    holder = closedOn;
    if (QApplication::focusWidget() != holder)
        holder->setFocus(Qt::OtherFocusReason);
    qApp->installEventFilter(this);
    watching.start();
}

void KeyboardKeeper::focusMoved(QWidget *now)
{
    if (holder && qobject_cast<QMenuBar *>(now) && now->window() == holder->window()) {
        // Leaving the menu bar ends its keyboard mode.
        holder->setFocus(Qt::OtherFocusReason);
    }
}

bool KeyboardKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (holder && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const bool here = widget->window() == holder->window();
        const bool freshAlt = event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt;
        const bool click = event->type() == QEvent::MouseButtonPress;
        if (here && (freshAlt || click))
            release();
    }
    // Only observes: every event still reaches its target unchanged.
    return QObject::eventFilter(watched, event);
}

void KeyboardKeeper::release()
{
    holder = nullptr;
    watching.stop();
    qApp->removeEventFilter(this);
}
