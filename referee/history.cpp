// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "history.h"

#include <algorithm>
#include <map>

namespace referee {

namespace {

struct Change
{
    std::string score;
    std::string account;
    std::string holder;
    std::string what; // "partita", "confermata", "annullata" or "" (1.1)
    std::string game;
};

Change changeOf(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t begin = 0;
    const std::string text = line.substr(0, line.find('\n'));
    for (;;) {
        const std::size_t tab = text.find('\t', begin);
        fields.push_back(text.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
        if (tab == std::string::npos)
            break;
        begin = tab + 1;
    }
    fields.resize(std::max<std::size_t>(fields.size(), 5));
    Change change{fields[1], fields[2], fields[3], fields[4], std::string()};
    const std::size_t blank = change.what.find(' ');
    if (blank != std::string::npos) {
        change.game = change.what.substr(blank + 1);
        change.what.erase(blank);
    }
    return change;
}

bool isReset(const Change &change)
{
    // A "-" score alone is not enough: a line with "-" and a fifth field is not a reset.
    return change.score == "-" && change.what.empty();
}

// A store by a pupil's game: 1.1's lines and "partita".
bool isStore(const Change &change)
{
    return !isReset(change) && (change.what.empty() || change.what == storedWhat);
}

} // namespace

std::vector<std::string> historyLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find('\n', begin);
        if (end == std::string::npos)
            break;
        lines.push_back(bytes.substr(begin, end - begin + 1));
        begin = end + 1;
    }
    return lines;
}

std::vector<std::string> keptLines(const std::vector<std::string> &lines)
{
    std::map<std::string, std::size_t> later; // stores of each account, from the newest back
    std::vector<std::string> kept;
    // Walks from the newest line back, so each account's counter reaches storesPerAccount at its
    // newest stores: the 21st store from the end and older ones are skipped. Every other line is
    // kept, and the reversal restores file order.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const Change change = changeOf(*line);
        if (isStore(change) && ++later[change.account] > storesPerAccount)
            continue;
        kept.push_back(*line);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

Strike strikeOf(const std::vector<std::string> &lines, const std::string &game)
{
    // The records standing since the last reset, oldest first: each store
    // or confirmation beat the one before it; a strike takes its game out.
    std::vector<Change> standing;
    for (const std::string &line : lines) {
        const Change change = changeOf(line);
        if (isReset(change))
            standing.clear();
        else if (isStore(change) || change.what == confirmedWhat)
            standing.push_back(change);
        else if (change.what == struckWhat)
            std::erase_if(standing, [&](const Change &c) { return c.game == change.game; });
    }
    Strike strike;
    // An empty GAME, or a game that is not the last one standing, leaves the record alone: every
    // field stays empty and holdsRecord false.
    if (standing.empty() || game.empty() || standing.back().game != game)
        return strike;
    strike.holdsRecord = true;
    strike.heldScore = standing.back().score;
    strike.heldHolder = standing.back().holder;
    // Removes every entry of GAME, its store and any confirmation of it. Example: standing 100 by
    // A and then 120 by B for game g; striking g holds 120/B and goes back to 100/A, or to empty
    // fields if g stood alone.
    std::erase_if(standing, [&](const Change &c) { return c.game == game; });
    if (!standing.empty()) {
        strike.score = standing.back().score;
        strike.holder = standing.back().holder;
    }
    return strike;
}

} // namespace referee
