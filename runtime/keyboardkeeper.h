// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Keeps the keyboard off the menu bar when no one asked for the menu bar.
//
// The Alt of an Alt+letter chord (Alt+N on "Nuovo calcolo", Alt+N on a
// box's No) may be released after the chord has done its work: after the
// button was clicked, after the box closed. When a screen reader holds every
// key for a moment to look at it first, the release may even come after the
// next keys. The menu bar then takes the keyboard, and the next digit typed
// is lost without a word. So for a moment after a chord, and after a box
// closes, the keyboard is taken back from the menu bar; a fresh Alt, a click
// or a little time ends that moment, so Alt pressed and released on its own
// still opens the menu bar.
//
// A box closing also hands the keyboard back to the control that had it
// before the box opened.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class KeyboardKeeper : public QObject
{
public:
    KeyboardKeeper();
    ~KeyboardKeeper() override;

    // The control that has the keyboard, to hand it back to when the box
    // about to open closes. The menu bar, that the Alt of the chord that
    // opens the box may have woken, is not a control: the one it took the
    // keyboard from is.
    QWidget *holder() const;

    // A box has closed: the keyboard goes back to HOLDER, the control that
    // had it before the box opened, if that is still on screen.
    void boxClosed(QWidget *holder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusMoved(QWidget *before, QWidget *now);
    void watch();

    QPointer<QWidget> lastControl; // the last to have the keyboard but a menu bar
    QTimer watching;               // active: the menu bar may not take the keyboard
};
