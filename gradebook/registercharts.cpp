// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registercharts.h"

#include "registertext.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace gradebook {

namespace {

// Whole counts from zero: a count axis never shows 2.5 answers.
QValueAxis *countAxis(int most)
{
    auto *axis = new QValueAxis;
    axis->setRange(0, std::max(most, 1));
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// The days of the games with a margin each side, so the first and the last
// point are not drawn on the frame; a week up to today with no game.
QDateTimeAxis *timeAxis(const QList<GameRow> &games)
{
    auto *axis = new QDateTimeAxis;
    QDateTime first = games.isEmpty() ? QDateTime::currentDateTime().addDays(-7) : games.first().started;
    QDateTime last = games.isEmpty() ? QDateTime::currentDateTime() : games.last().started;
    const qint64 margin = std::max<qint64>(first.secsTo(last) / 20, 3600);
    axis->setRange(first.addSecs(-margin), last.addSecs(margin));
    // The games of one lesson are told apart by their hour, a year's by the year.
    const qint64 days = first.daysTo(last);
    axis->setFormat(days > 300 ? QStringLiteral("dd/MM/yy")
                               : days < 2 ? QStringLiteral("dd/MM HH:mm") : QStringLiteral("dd/MM"));
    axis->setTickCount(6);
    return axis;
}

void attach(QChart *chart, QAbstractSeries *series, QAbstractAxis *horizontal, QAbstractAxis *vertical)
{
    chart->addSeries(series);
    chart->addAxis(horizontal, Qt::AlignBottom);
    chart->addAxis(vertical, Qt::AlignLeft);
    series->attachAxis(horizontal);
    series->attachAxis(vertical);
}

QChart *plainChart()
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

} // namespace

QChart *gamesChart(const QList<GameRow> &games)
{
    QChart *chart = plainChart();
    auto *series = new QLineSeries;
    series->setPointsVisible(true);
    int most = 0;
    for (const GameRow &game : games) {
        series->append(double(game.started.toMSecsSinceEpoch()), game.right);
        most = std::max(most, game.right);
    }
    attach(chart, series, timeAxis(games), countAxis(most));
    return chart;
}

QString describeGames(const QList<GameRow> &games)
{
    if (games.isEmpty())
        return QStringLiteral("Nessuna partita.");
    const QString first = dayText(games.first().started.toLocalTime().date());
    const int last = games.last().right;
    if (games.size() == 1)
        return QStringLiteral("1 partita, il %1: risposte esatte %2.").arg(first).arg(last);
    const auto [fewest, most] = std::minmax_element(games.begin(), games.end(),
        [](const GameRow &a, const GameRow &b) { return a.right < b.right; });
    const QString span = fewest->right == most->right
        ? QStringLiteral("sempre %1").arg(most->right)
        : QStringLiteral("da %1 a %2").arg(fewest->right).arg(most->right);
    return QStringLiteral("%1 partite dal %2 al %3: risposte esatte %4, nell'ultima %5.")
        .arg(games.size()).arg(first, dayText(games.last().started.toLocalTime().date()), span)
        .arg(last);
}

QChart *mistakesChart(const QList<MistakeCount> &mistakes)
{
    QChart *chart = plainChart();
    auto *counts = new QBarSet(QStringLiteral("Errori"));
    QStringList kinds;
    int most = 0;
    // A horizontal chart draws its first category at the bottom: the most
    // frequent kind goes last, to be read first from the top.
    for (auto m = mistakes.crbegin(); m != mistakes.crend(); ++m) {
        counts->append(m->count);
        kinds.append(m->kind);
        most = std::max(most, m->count);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(counts);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    auto *kindAxis = new QBarCategoryAxis;
    kindAxis->append(kinds);
    // Room past the longest bar for its count.
    attach(chart, series, countAxis(most + std::max(1, most / 8)), kindAxis);
    // The theme draws bar labels white, for labels inside the bar; outside
    // it they must read like the axis's own.
    counts->setLabelColor(kindAxis->labelsBrush().color());
    return chart;
}

QString describeMistakes(const QList<MistakeCount> &mistakes)
{
    QStringList parts;
    int total = 0;
    for (const MistakeCount &mistake : mistakes) {
        parts.append(QStringLiteral("%1 %2").arg(mistake.kind).arg(mistake.count));
        total += mistake.count;
    }
    return total == 0 ? QStringLiteral("nessun errore.") : parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace gradebook
