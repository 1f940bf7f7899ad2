// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "pictures.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

QPixmap iconPicture(const QString &path, int size)
{
    if (qApp->devicePixelRatio() > 1) {
        QString large = path;
        large.replace(large.lastIndexOf(u'.'), large.size(), QStringLiteral("@2x.png"));
        QPixmap picture(large);
        if (picture.width() == 2 * size) {
            // A ratio of 2 makes the 64-pixel picture draw at 32 logical pixels.
            picture.setDevicePixelRatio(2);
            return picture;
        }
    }
    QImageReader reader(path);
    // For formats that report no image count, std::max makes sure one image is still read. The
    // first image exactly size pixels wide wins.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        reader.jumpToImage(i);
        const QImage image = reader.read();
        if (image.width() == size)
            return QPixmap::fromImage(image);
    }
    // If no image has that width, the file is loaded as a whole.
    return QPixmap(path);
}

QCursor handPointer()
{
    const QPixmap hand = iconPicture(QStringLiteral(":/assets/hand.cur"));
    // The hot spot is at (5, 0) in the picture. If the file cannot be read, Qt's pointing hand is
    // used instead.
    return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 5, 0);
}

QCursor iconPointer()
{
    // The picture starts transparent, so only the two squares show; the hot spot is at the centre,
    // inside the inner square.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(8, 8, 15, 15);
    painter.setBrush(Qt::black);
    painter.drawRect(12, 12, 7, 7);
    painter.end();
    return QCursor(picture, 16, 16);
}
