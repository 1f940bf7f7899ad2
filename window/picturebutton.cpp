// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "picturebutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

PictureButton::PictureButton(const QString &caption, const QColor &face, const Pictures &pictures, QWidget *parent)
    : QPushButton(caption, parent), face(face), pictures(pictures)
{
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool down = isDown();
    QPalette bevel = palette();
    bevel.setColor(QPalette::Button, face);
    // The bevel is drawn in the face colour, sunken while the button is down; then the area two
    // pixels inside the bevel is filled with the face colour, so the picture and caption are drawn
    // on a plain face.
    qDrawWinButton(&painter, rect(), bevel, down, nullptr);
    const QRect inside = rect().adjusted(2, 2, -2, -2);
    painter.fillRect(inside, face);

    QPixmap picture = pictures.normal;
    // A disabled button shows its disabled picture and a pressed button its pressed picture, but
    // only where that picture exists; otherwise the normal picture is used.
    if (!isEnabled() && !pictures.disabled.isNull())
        picture = pictures.disabled;
    else if (down && !pictures.pressed.isNull())
        picture = pictures.pressed;
    // While the button is down, the picture and caption move one pixel right and one pixel down.
    const int shift = down ? 1 : 0;
    const QFontMetrics metrics = fontMetrics();
    // Sizes are divided by the device pixel ratio to get logical pixels: a 64-pixel picture at
    // ratio 2 counts as 32.
    const int pictureHeight = picture.isNull() ? 0 : picture.height() / int(picture.devicePixelRatio());
    const int pictureWidth = picture.isNull() ? 0 : picture.width() / int(picture.devicePixelRatio());
    const int contentHeight = pictureHeight + metrics.height();
    // The picture and one caption line are centred as a single block. For example, with 53 pixels
    // inside, a 32-pixel picture and a 13-pixel line, top is inside.top() + 4.
    const int top = inside.top() + (inside.height() - contentHeight) / 2 + shift;
    if (!picture.isNull()) {
        // Without a disabled picture of its own, the normal picture is greyed by the style.
        if (!isEnabled() && pictures.disabled.isNull())
            picture = style()->generatedIconPixmap(QIcon::Disabled, picture, nullptr);
        painter.drawPixmap(inside.left() + (inside.width() - pictureWidth) / 2 + shift, top, picture);
    }

    // The caption sits directly under the picture, one line high and as wide as the inside.
    const QRect captionRect(inside.left() + shift, top + pictureHeight, inside.width(), metrics.height());
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(captionRect, flags, text());
    } else {
        // The classic engraved look of a disabled caption.
        painter.setPen(palette().color(QPalette::Light));
        // A light copy one pixel down and to the right sits under the dark caption.
        painter.drawText(captionRect.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(captionRect, flags, text());
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus rectangle lies two pixels inside the filled face.
        focus.rect = inside.adjusted(2, 2, -2, -2);
        focus.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
