// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The window's pictures and pointers from its resources.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QString>

// The SIZE-pixel picture of the icon file at PATH; on a screen scaled by
// more than 1, NAME@2x.png beside NAME.ico is the picture drawn at twice the
// size.
QPixmap iconPicture(const QString &path, int size = 32);

// The window's own pointer: a white pointing hand, its fingertip the hot spot.
QCursor handPointer();

// The system's icon pointer: a small square within a square.
QCursor iconPointer();
