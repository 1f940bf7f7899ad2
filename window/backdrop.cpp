// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "backdrop.h"

#include <QPaintEvent>
#include <QPainter>

void Backdrop::load()
{
    const int ratio = devicePixelRatioF() > 1 ? 2 : 1;
    if (picture.isNull() || picture.devicePixelRatio() != ratio) {
        picture = QImage(ratio == 2 ? QStringLiteral(":/assets/background@2x.jpg")
                                    : QStringLiteral(":/assets/background.jpg"))
                          .convertedTo(QImage::Format_RGB888);
        picture.setDevicePixelRatio(ratio);
    }
}

void Backdrop::paintEvent(QPaintEvent *event)
{
    load(); // the window may have moved to a screen of another scale
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Button));
    // The source rectangle is in the picture's own pixels; between 1 and
    // 2 the larger picture is shrunk smoothly.
    const qreal ratio = picture.devicePixelRatio();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatioF() != ratio);
    painter.drawImage(QRectF(event->rect()), picture,
                      QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}
