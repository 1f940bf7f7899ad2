// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Qt's own Italian translation, whatever the desktop's language: the texts Qt
// draws itself (the answer box's context menu, standard buttons) are Italian
// too. The translation takes a quarter of a megabyte, and the game's own
// boxes carry their own Italian captions, so it is loaded the first time a
// context menu is asked for, just before Qt builds it.
#pragma once

#include <QObject>
#include <QTranslator>

class ToolkitItalian : public QObject
{
public:
    ToolkitItalian();
    ~ToolkitItalian() override;

    // Loads and installs the translation now; true when it is in place.
    bool load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTranslator translator;
    bool loaded = false;
};
