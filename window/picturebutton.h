// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A graphical button: a coloured face with a picture centred above its caption.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>

class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    struct Pictures
    {
        QPixmap normal;
        QPixmap pressed;  // null: the normal picture
        QPixmap disabled; // null: the normal picture, greyed
    };

    PictureButton(const QString &caption, const QColor &face, const Pictures &pictures, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor face;
    Pictures pictures;
};
