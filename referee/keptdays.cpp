// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "keptdays.h"

#include "posixio.h"

#include <fstream>

#include <unistd.h>

namespace referee {

namespace {

std::string trimmed(const std::string &text)
{
    // Strips spaces, tabs and carriage returns from both ends; a blank text gives empty.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "365" as 365, only within the bounds.
bool days(const std::string &text, int *value)
{
    // Five digits at most, so stoi cannot overflow; no sign or blank is allowed. Example: "99999"
    // passes here and fails the range, "0" fails it too.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::stoi(text);
    return *value >= 1 && *value <= mostKeptDays;
}

} // namespace

int keptDays(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    int found = defaultKeptDays;
    // A settings file is a few lines; a longer one is not ours.
    for (int count = 0; count < 100 && std::getline(file, line); ++count) {
        line = trimmed(line);
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos || trimmed(line.substr(0, equals)) != "giorni")
            continue;
        if (!days(trimmed(line.substr(equals + 1)), &found)) {
            protocol::writeAll(STDERR_FILENO, "vortalmo-referee: " + path + ": giorni non è un numero da 1 a "
                                                  + std::to_string(mostKeptDays) + ", tengo "
                                                  + std::to_string(defaultKeptDays) + " giorni\n");
            return defaultKeptDays;
        }
    }
    return found;
}

} // namespace referee
