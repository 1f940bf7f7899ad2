// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Hands the keyboard back, when a box closes, to the control that had it
// before the box opened.
//
// The key that closed a box may still be down when the box is gone: Alt of
// Alt+N, most often. Its release then reaches the window, and more so when
// a screen reader holds every key for a moment to look at it first; the
// menu bar takes the keyboard, and the next digit typed is lost without a
// word. For a moment after a box closes, the keyboard is taken back from
// the menu bar; a fresh Alt, a click or a little time ends that moment, so
// Alt pressed and released on its own still opens the menu bar.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class KeyboardKeeper : public QObject
{
public:
    KeyboardKeeper();

    // The control that has the keyboard, to hand it back to when the box
    // about to open closes. The menu bar, that the Alt of the chord that
    // opens the box may have woken, is not a control: the one it took the
    // keyboard from is.
    QWidget *holder() const;

    // A box has closed: the keyboard goes back to HOLDER, the control that
    // had it before the box opened, if that is still on screen.
    void boxClosed(QWidget *closedOn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusMoved(QWidget *before, QWidget *now);
    void release();

    QPointer<QWidget> lastControl; // the last to have the keyboard but a menu bar
    QPointer<QWidget> keeping;
    QTimer watching;
};
