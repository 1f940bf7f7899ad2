// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "design.h"

#include <QHash>

namespace {

// Each row gives, in LabelRow's field order, name, place as x, y, width and height, caption,
// family, size in points, bold, italic, text colour, background, frame, alignment and whether the
// label is sized to its text. An empty {} background is an invalid QColor, which leaves the label
// transparent. A FormLabel sized to its text resizes itself on every caption, so for those rows
// the width and height here only hold until the first caption is set. For example, lblNum1 starts
// at 23 by 79.
const LabelRow rows[] = {
    {"Label5", {216, 16, 105, 25}, "Esponente", "MS Sans Serif", 13.5, true, false, QColor(0xFF, 0x80, 0xFF), {}, false, Qt::AlignLeft, false},
    {"Label2", {200, 104, 73, 41}, "Base", "MS Serif", 24, true, false, QColor(0x00, 0xFF, 0x00), {}, false, Qt::AlignLeft, false},
    {"lblNum1", {288, 64, 23, 79}, "", "Arial", 48, true, false, systemText, cyan, true, Qt::AlignHCenter, true},
    {"lblNum2", {336, 24, 13, 33}, "", "Arial", 18, true, false, systemText, cyan, true, Qt::AlignHCenter, true},
    {"Label11", {16, 24, 145, 25}, "Tempo restante", "MS Sans Serif", 13.5, false, false, QColor(0xFF, 0xFF, 0x00), {}, false, Qt::AlignLeft, false},
    {"lblconto", {16, 80, 129, 41}, "00.00.00", "Arial Black", 18, true, false, QColor(0xFF, 0xFF, 0x00), {}, true, Qt::AlignLeft, false},
    {"Label14", {32, 368, 95, 28}, "Sfidante", "MS Sans Serif", 13.5, false, false, QColor(0x00, 0x80, 0x00), {}, true, Qt::AlignHCenter, true},
    {"Label13", {512, 496, 97, 29}, "con punti", "MS Sans Serif", 18, false, false, purple, {}, false, Qt::AlignLeft, true},
    {"lblpunti", {632, 496, 18, 37}, "0", "MS Sans Serif", 24, false, false, purple, {}, false, Qt::AlignLeft, true},
    {"Label12", {32, 496, 153, 25}, "Il record  è di ", "MS Sans Serif", 18, false, false, purple, {}, false, Qt::AlignLeft, false},
    {"lblnome1", {32, 408, 11, 28}, "", "MS Sans Serif", 13.5, true, false, QColor(0x00, 0x80, 0x00), {}, true, Qt::AlignLeft, true},
    {"lblnome", {184, 496, 66, 29}, "nome", "MS Sans Serif", 18, true, false, purple, {}, false, Qt::AlignLeft, true},
    {"Label3", {496, 224, 156, 33}, "Risposte totali", "MS Sans Serif", 18, false, false, cyan, {}, true, Qt::AlignLeft, true},
    {"Label1", {240, 224, 168, 33}, "Risposte errate", "MS Sans Serif", 18, false, false, QColor(0xFF, 0x00, 0x00), {}, true, Qt::AlignLeft, true},
    {"lblScore2", {560, 280, 37, 59}, "0", "Times New Roman", 36, true, false, cyan, {}, true, Qt::AlignHCenter, true},
    {"lblScore1", {304, 272, 36, 59}, "0", "Times New Roman", 36, true, false, QColor(0xFF, 0x00, 0x00), {}, true, Qt::AlignHCenter, true},
    {"lblTime", {560, 120, 6, 20}, "", "MS Sans Serif", 12, true, false, systemText, {}, false, Qt::AlignLeft, true},
    {"Label4", {416, 32, 41, 97}, "=", "Arial", 72, true, false, QColor(0xFF, 0x00, 0x00), {}, false, Qt::AlignHCenter, false},
    {"lblScore", {72, 272, 37, 59}, "0", "Times New Roman", 36, true, false, QColor(0x80, 0xFF, 0x80), {}, true, Qt::AlignHCenter, true},
    {"lblMessage", {112, 152, 441, 41}, "", "MS Sans Serif", 24, true, true, QColor(0xFF, 0x00, 0x00), {}, false, Qt::AlignHCenter, false},
    {"Label6", {16, 224, 171, 33}, "Risposte esatte", "MS Sans Serif", 18, false, false, QColor(0x00, 0xFF, 0x00), {}, true, Qt::AlignHCenter, true},
};

// Ten of the 21 labels: any name missing here, such as Label5 or lblTime, makes engineLabel answer
// nullopt.
const QHash<QString, LabelName> engineLabels = {
    {QStringLiteral("lblNum1"), LabelName::lblNum1},     {QStringLiteral("lblNum2"), LabelName::lblNum2},
    {QStringLiteral("lblMessage"), LabelName::lblMessage}, {QStringLiteral("lblScore"), LabelName::lblScore},
    {QStringLiteral("lblScore1"), LabelName::lblScore1}, {QStringLiteral("lblScore2"), LabelName::lblScore2},
    {QStringLiteral("lblpunti"), LabelName::lblpunti},   {QStringLiteral("lblnome"), LabelName::lblnome},
    {QStringLiteral("lblnome1"), LabelName::lblnome1},   {QStringLiteral("lblconto"), LabelName::lblconto},
};

// Keyed by control name, so it also covers controls that are not labels, such as txtAnswer,
// cmdNext, cmdExit and Image1.
const QHash<QString, QString> tooltips = {
    {QStringLiteral("txtAnswer"), QStringLiteral("Inserisci il risultato e  premi il tasto  Invio")},
    {QStringLiteral("cmdNext"), QStringLiteral("Go")},
    {QStringLiteral("cmdExit"), QStringLiteral("Ti prego resta ancora, forse riuscirai a battere il record ")},
    {QStringLiteral("lblScore"), QStringLiteral("Questo è il tuo punteggio. Forza con il  record")},
    {QStringLiteral("Image1"), QStringLiteral("Clicca sotto di me per impostare il Timer")},
    {QStringLiteral("lblTime"), QStringLiteral("Clicca sotto di me per attivare il Timer")},
};

} // namespace

// The span views the static array itself, with its 21 rows, and stays valid for the whole program;
// nothing is copied.
std::span<const LabelRow> labelRows()
{
    return rows;
}

// The match is exact and case-sensitive: "lblNome" finds nothing, while "lblnome" does.
std::optional<LabelName> engineLabel(const QString &name)
{
    const auto found = engineLabels.find(name);
    // The lookup uses find rather than value, so a miss is told apart from a real entry instead of
    // becoming a default LabelName.
    if (found == engineLabels.end())
        return std::nullopt;
    return *found;
}

QString toolTipOf(const QString &name)
{
    // QHash::value returns an empty QString for a name it lacks, and adds nothing to the table.
    return tooltips.value(name);
}
