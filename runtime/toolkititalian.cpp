// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "toolkititalian.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>

ToolkitItalian::ToolkitItalian()
{
    QCoreApplication::instance()->installEventFilter(this);
}

ToolkitItalian::~ToolkitItalian()
{
    if (loaded)
        QCoreApplication::removeTranslator(&translator);
}

bool ToolkitItalian::load()
{
    if (!loaded) {
        QCoreApplication::instance()->removeEventFilter(this);
        loaded = translator.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                && QCoreApplication::installTranslator(&translator);
    }
    return loaded;
}

bool ToolkitItalian::eventFilter(QObject *, QEvent *event)
{
    // The filter sees the event before the widget, which builds its menu.
    if (event->type() == QEvent::ContextMenu)
        load();
    return false;
}
