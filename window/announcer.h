// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A spot of the window that paints nothing and that a screen reader reads
// aloud when it appears: each announcement shows it for a moment.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    // Shows the text to a screen reader, which says it as soon as the
    // event loop runs again.
    void say(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void appear();

    QTimer shown;
    QStringList pending;
};
