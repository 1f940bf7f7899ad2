// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// One of the register's tables: read only, a whole row selected at a time,
// each row keeping the key it stands for (an account, a game's number).
// Tab leaves the table rather than walking its cells, so the keyboard
// reaches the next control as a screen reader's user expects.
#pragma once

#include <QTableWidget>
#include <QVariant>

namespace gradebook {

class RegisterTable : public QTableWidget
{
    Q_OBJECT

public:
    RegisterTable(const QString &accessibleName, const QStringList &columns, QWidget *parent = nullptr);

    // Replaces every row, without signalling a change of selection: numbers
    // stay numbers, aligned right. KEYS has one entry per row.
    void setRows(const QList<QVariantList> &rows, const QVariantList &keys);
    // The key of the selected row, or a null QVariant.
    QVariant selectedKey() const;
    // Selects the row of KEY, or none; false when no row has it.
    bool selectKey(const QVariant &key);
    // The width that shows every column whole, with a scroll bar beside.
    int contentWidth() const;

private:
    QTableWidgetItem *cell(const QVariant &value) const;
};

} // namespace gradebook
