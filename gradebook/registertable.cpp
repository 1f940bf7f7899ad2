// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registertable.h"

#include <QHeaderView>
#include <QStyle>
#include <QSignalBlocker>

#include <algorithm>

namespace gradebook {

namespace {
// The key of a row lives on its first cell under this role, next to the value the cell shows.
constexpr int keyRole = Qt::UserRole;
}

// The column count comes from the headers. With Tab navigation off, Tab moves focus to the next
// control instead of the next cell.
RegisterTable::RegisterTable(const QString &accessibleName, const QStringList &columns, QWidget *parent)
    : QTableWidget(0, int(columns.size()), parent)
{
    setAccessibleName(accessibleName);
    setHorizontalHeaderLabels(columns);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
}

void RegisterTable::setRows(const QList<QVariantList> &rows, const QVariantList &keys)
{
    // Both blockers are needed: the table's own itemSelectionChanged and the selection model's
    // signals would otherwise fire while rows are cleared and refilled.
    const QSignalBlocker quiet(this);
    const QSignalBlocker quietSelection(selectionModel());
    clearContents();
    setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        // Every row needs a first cell, since its key is stored there; keys.value gives a null key
        // to any row past the end of KEYS.
        for (int column = 0; column < rows[row].size(); ++column)
            setItem(row, column, cell(rows[row][column]));
        item(row, 0)->setData(keyRole, keys.value(row));
    }
    resizeColumnsToContents();
}

QTableWidgetItem *RegisterTable::cell(const QVariant &value) const
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    // Only Int and LongLong are aligned right; a number passed as a string stays left, as game
    // numbers are.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QVariant RegisterTable::selectedKey() const
{
    const QList<QTableWidgetItem *> chosen = selectedItems();
    if (chosen.isEmpty())
        return {};
    // With whole rows selected, any selected item names the row.
    return item(chosen.first()->row(), 0)->data(keyRole);
}

bool RegisterTable::selectKey(const QVariant &key)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (item(row, 0)->data(keyRole) == key) {
            selectRow(row);
            return true;
        }
    }
    // No row has the key, so any earlier selection is dropped.
    clearSelection();
    return false;
}

int RegisterTable::contentWidth() const
{
    // A few pixels more than the frame and the scroll bar: a column a pixel
    // short is clipped and brings a horizontal scroll bar.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 8;
    for (int column = 0; column < columnCount(); ++column)
        width += std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
    return width;
}

} // namespace gradebook
