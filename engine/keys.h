// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The key codes the answer box's handler sees: those of the 8-bit character
// set, plus the two control keys it acts on.
#pragma once

namespace KeyCode {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
// Cancels the key: the answer box does not receive it.
inline constexpr int Cancelled = 0;
} // namespace KeyCode
