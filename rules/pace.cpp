// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "pace.h"

#include <algorithm>

namespace rules {

namespace {

// The value at FRACTION of the sorted VALUES (the lower one between two).
Millis quantile(const std::vector<Millis> &sorted, int numerator, int denominator)
{
    return sorted[(sorted.size() - 1) * std::size_t(numerator) / std::size_t(denominator)];
}

} // namespace

void Pace::add(Millis millis, Millis floor)
{
    slack.push_back(millis - floor);
}

bool Pace::beyondHands() const
{
    if (slack.size() < std::size_t(paceAnswers))
        return false;
    std::vector<Millis> sorted = slack;
    std::sort(sorted.begin(), sorted.end());
    const Millis median = quantile(sorted, 1, 2);
    const Millis spread = quantile(sorted, 3, 4) - quantile(sorted, 1, 4);
    return median < quickestMedian || spread < narrowestSpread;
}

} // namespace rules
