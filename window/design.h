// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The window as it was designed: each label's place, caption, font and
// colours, in stacking order, which of them the engine writes to, and the
// tool tips.
#pragma once

#include "tavolacontrols.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

// The design's colours that more than one control shares.
inline const QColor systemText(0, 0, 0);
inline const QColor cyan(0x00, 0xFF, 0xFF);
inline const QColor purple(0xC0, 0x00, 0xC0);

struct LabelRow
{
    const char *name;
    QRect place;
    const char *caption;
    const char *family;
    double points;
    bool bold;
    bool italic;
    QColor text;
    QColor background; // invalid: transparent
    bool framed;
    Qt::Alignment alignment;
    bool sizedToText;
};

// The labels in stacking order: the first lies on top.
std::span<const LabelRow> labelRows();

// The engine's name for the label called NAME, if the engine writes to it.
std::optional<LabelName> engineLabel(const QString &name);

// The tool tip of the control called NAME; empty when it has none.
QString toolTipOf(const QString &name);
