// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The modal boxes the engine opens, as plain values: the runtime shows them,
// the tests record them.
#pragma once

#include <QString>

inline constexpr char16_t applicationTitle[] = u"Vortalmo";

enum class Buttons { Ok, YesNo };
enum class BoxIcon { None, Question, Warning, Critical };
enum class DefaultButton { First, Second };
enum class Answer { Ok, Yes, No };

struct MessageBox
{
    QString prompt;
    Buttons buttons;
    BoxIcon icon;
    DefaultButton defaultButton;
    QString title; // null: the application's title
    // What a screen reader says instead of the prompt and the title, where
    // the screen shows symbols a voice reads badly; empty: as shown.
    QString spokenPrompt;
    QString spokenTitle;
};

// The same box, heard in other words than it is shown.
inline MessageBox spokenAs(MessageBox box, const QString &prompt, const QString &title = QString())
{
    box.spokenPrompt = prompt;
    box.spokenTitle = title;
    return box;
}

// A message with OK only and no icon.
inline MessageBox notice(const QString &prompt, const QString &title = QString())
{
    return {prompt, Buttons::Ok, BoxIcon::None, DefaultButton::First, title, {}, {}};
}

// Something went wrong, and the game goes on.
inline MessageBox warning(const QString &prompt)
{
    return {prompt, Buttons::Ok, BoxIcon::Warning, DefaultButton::First, QString(), {}, {}};
}

// Something went wrong, and the program ends.
inline MessageBox errorReport(const QString &prompt)
{
    return {prompt, Buttons::Ok, BoxIcon::Critical, DefaultButton::First, QString(), {}, {}};
}

// A question answered Yes or No, with No as the default button, so that an
// Enter pressed too fast keeps the game going.
inline MessageBox confirmation(const QString &prompt, const QString &title)
{
    return {prompt, Buttons::YesNo, BoxIcon::Question, DefaultButton::Second, title, {}, {}};
}
