// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "describedchartview.h"

namespace gradebook {

// The title is kept for every chart display() receives. StrongFocus lets both Tab and a click give
// the view focus.
DescribedChartView::DescribedChartView(const QString &title, QWidget *parent)
    : QChartView(parent), title(title)
{
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(360, 240);
}

void DescribedChartView::display(QChart *chart, const QString &description)
{
    chart->setTitle(title);
    // The previous chart is deleted only after setChart has replaced it, so the view never shows a
    // deleted chart.
    QChart *previous = this->chart();
    setChart(chart);
    delete previous;
    setAccessibleDescription(description);
}

} // namespace gradebook
