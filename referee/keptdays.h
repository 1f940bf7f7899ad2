// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// How long the register keeps a game: a school year unless the machine's
// administrator says otherwise, in days, in the register's settings file:
//   giorni=365
#pragma once

#include <string>

namespace referee {

inline constexpr int defaultKeptDays = 365;
// The longest the setting may ask: a hundred years.
inline constexpr int mostKeptDays = 36500;

// The days the settings file at PATH asks for; the default when it is
// missing, and, with a line on standard error, when it asks for no number
// of days from 1 to mostKeptDays.
int keptDays(const std::string &path);

} // namespace referee
