// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Windows-1252, the 8-bit character set of the record files and of the
// answer box's key codes.
#pragma once

#include <QByteArray>
#include <QString>

// A character it cannot hold is written as "?".
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
