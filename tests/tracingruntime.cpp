// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "tracingruntime.h"

#include "tavolaform.h"

#include <cstdio>

namespace {

// One line: line breaks and backslashes escaped.
void trace(const QString &what, const QString &name, const QString &text)
{
    // Backslashes are doubled first, so the backslashes added for \r and \n are not doubled again:
    // a prompt holding a line break followed by "b" comes out as the two characters \n and then b,
    // still on one line.
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
    // Flushing after each line lets a script reading a pipe see the line at once, before a box
    // that is about to open blocks the game.
    std::fprintf(stdout, "%s %s %s\n", qPrintable(what), qPrintable(name), escaped.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

Answer TracingRuntime::messageBox(const MessageBox &box)
{
    // A box with a null title is traced under the application title, which is the title the box is
    // shown with; the line is written before the base class opens the box.
    trace(QStringLiteral("box"), box.title.isNull() ? QString::fromUtf16(applicationTitle) : box.title, box.prompt);
    return FormsRuntime::messageBox(box);
}

QString TracingRuntime::inputBox(const QString &prompt)
{
    trace(QStringLiteral("input"), QString::fromUtf16(applicationTitle), prompt);
    return FormsRuntime::inputBox(prompt);
}

TavolaForm *TracingRuntime::newForm()
{
    TavolaForm *form = FormsRuntime::newForm();
    // Every form the base creates gets its caption changes traced, one line per change.
    QObject::connect(form, &TavolaForm::captionChanged,
                     [](const QString &control, const QString &text) { trace(QStringLiteral("caption"), control, text); });
    return form;
}
