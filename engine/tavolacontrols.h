// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The window's controls as the engine sees them.
#pragma once

#include <QString>

// The labels whose captions the engine writes or reads back.
enum class LabelName {
    lblNum1,    // the base
    lblNum2,    // the exponent
    lblMessage, // feedback on the last answer
    lblScore,   // right answers: the current score
    lblScore1,  // wrong answers
    lblScore2,  // answers given
    lblpunti,   // the stored record's score
    lblnome,    // the stored record's holder
    lblnome1,   // the player's name
    lblconto,   // the time left
};

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class TavolaControls
{
public:
    virtual ~TavolaControls() = default;
    // A caption reads back exactly as it was set.
    virtual QString caption(LabelName label) const = 0;
    virtual void setCaption(LabelName label, const QString &text) = 0;

    virtual QString answerText() const = 0;
    virtual void setAnswerText(const QString &text) = 0;
    virtual void focusAnswer() = 0;

    virtual void setNextEnabled(bool enabled) = 0;
    virtual void focusNext() = 0;

    // What a screen reader says of the window; nothing on screen changes.
    // A screen reader reads a control's name and description when the
    // control takes the keyboard, so both are set before it does.
    // The answer box's name: the question in words.
    virtual void setAnswerName(const QString &name) = 0;
    // Said after the box's name and before its usual help when the box
    // takes the keyboard; empty: the help alone.
    virtual void setAnswerHint(const QString &hint) = 0;
    // Whether the answer box has the keyboard now, in the active window: if
    // it has, focusing it again tells a screen reader nothing.
    virtual bool answerHasKeyboard() const = 0;
    // The description of "Nuovo calcolo": the verdict and the counters.
    virtual void setNextDescription(const QString &description) = 0;
    // Said as soon as the handler is done, wherever the keyboard is.
    virtual void announce(const QString &text) = 0;

    // While enabled, a tick follows every 1000 ms, the first 1000 ms after enabling.
    virtual void setTimerEnabled(bool enabled) = 0;

    virtual void setTitle(const QString &title) = 0;
    virtual WindowState windowState() const = 0;

    // Closes the window and destroys its controls and its timer.
    virtual void unload() = 0;
};
