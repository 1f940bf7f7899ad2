// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The window's fonts. Its captions were laid out for five Windows families;
// each maps to the nearest free family, named here so that the layout does
// not depend on the machine's font configuration, and sized in pixels so
// that it holds at any screen resolution.
#pragma once

#include <QFont>

QFont windowsFont(const QString &family, double points, bool bold, bool italic = false);
