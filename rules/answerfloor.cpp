// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "answerfloor.h"

#include <algorithm>

namespace rules {

Millis answerFloor(std::string_view typed)
{
    const auto keys = std::min<std::size_t>(typed.size() + 1, mostKeys);
    return seeingMillis + recallMillis + keyMillis * Millis(keys);
}

} // namespace rules
