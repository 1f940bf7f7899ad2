// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The window's surface: the background picture, unscaled at the top-left
// corner, and the button face beyond it. The picture is decoded only when the
// window is about to be shown, after the name prompt, and kept at 24 bits a
// pixel: it is most of what the window holds in memory. On a screen scaled by
// more than 1 the picture drawn at twice the size takes its place.
#pragma once

#include <QImage>
#include <QWidget>

class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

    // Decodes the picture for the window's scale, if not done yet.
    void load();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture;
};
