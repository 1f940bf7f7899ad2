// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A chart a screen reader can read: named by its title, described by a
// sentence that holds the same figures, and reached with Tab like any
// other control.
#pragma once

#include <QChartView>

namespace gradebook {

class DescribedChartView : public QChartView
{
    Q_OBJECT

public:
    DescribedChartView(const QString &title, QWidget *parent = nullptr);

    // Shows CHART (taken over, the previous one deleted) and tells a screen
    // reader what it shows in words.
    void display(QChart *chart, const QString &description);

private:
    QString title;
};

} // namespace gradebook
