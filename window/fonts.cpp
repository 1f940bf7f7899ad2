// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fonts.h"

#include <QHash>

#include <cmath>

namespace {

struct FreeFamily
{
    QString family;
    // Read by windowsFont, which makes the font bold whenever this is set, whatever the caller
    // asked for.
    bool forceBold; // a heavy family stood in for by the bold cut of another
};

// Any family outside the five listed ones falls back to Liberation Sans without forced bold.
FreeFamily freeFamilyFor(const QString &windowsFamily)
{
    static const QHash<QString, FreeFamily> families = {
        {QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), false}},
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), false}},
        {QStringLiteral("MS Serif"), {QStringLiteral("Liberation Serif"), false}},
        {QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), false}},
        {QStringLiteral("Arial Black"), {QStringLiteral("DejaVu Sans"), true}},
    };
    return families.value(windowsFamily, {QStringLiteral("Liberation Sans"), false});
}

} // namespace

QFont windowsFont(const QString &family, double points, bool bold, bool italic)
{
    const FreeFamily free = freeFamilyFor(family);
    QFont font;
    font.setFamilies({free.family});
    font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    // Points become pixels at 96 per inch: 13.5 points gives 18 pixels, 18 gives 24, 48 gives 64,
    // and 12 gives 16.
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    // Arial Black therefore comes out as DejaVu Sans Bold even for a row whose bold flag is false.
    font.setWeight(bold || free.forceBold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}
