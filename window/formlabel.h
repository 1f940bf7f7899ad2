// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A label as the game's window draws it: transparent or filled, with an
// optional thin sunken frame, "&" marking an access key, and optionally
// sized to its text.
#pragma once

#include <QColor>
#include <QWidget>

class FormLabel : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QColor text;
        QColor background; // invalid: transparent
        bool framed = false;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool sizedToText = false;
    };

    FormLabel(const QString &caption, const Look &look, const QFont &font, QWidget *parent);

    QString caption() const { return text; }
    void setCaption(const QString &caption);

    // The caption as the player reads it: lines split, access-key marks gone.
    QString shownText() const;

    QSize sizeForText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList lines() const;
    int frameWidth() const { return look.framed ? 2 : 0; }

    QString text;
    Look look;
};
