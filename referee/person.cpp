// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "person.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>

namespace referee {

namespace {

bool accountOf(uid_t uid, std::string *name)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    // Fails on a lookup error, on a uid with no entry, or on an empty name; a name that does not
    // fit the 16 KiB buffer also fails.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name[0])
        return false;
    *name = found->pw_name;
    return true;
}

bool uidOfAccount(const std::string &owner, uid_t *uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwnam_r(owner.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        *uid = found->pw_uid;
        return true;
    }
    // The file may name the owner by its number.
    char *end = nullptr;
    const unsigned long number = std::strtoul(owner.c_str(), &end, 10);
    // strtoul takes an empty string as 0 with end at its terminator, so emptiness is checked
    // apart; uid_t(-1) and above are refused.
    if (owner.empty() || *end != '\0' || number >= uid_t(-1))
        return false;
    *uid = uid_t(number);
    return true;
}

// "owner:first:count" lines; the owner of the range that holds UID.
bool rangeOwner(uid_t uid, const char *subuidFile, std::string *owner)
{
    // The "e" mode opens the file close-on-exec; a file that cannot be opened means no range.
    std::FILE *file = std::fopen(subuidFile, "re");
    if (!file)
        return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file)) {
        char name[256];
        unsigned long first = 0;
        unsigned long count = 0;
        // The first matching line wins. The test subtracts instead of adding first and count,
        // which cannot overflow: "alunno1:100000:65536" holds uid 100006.
        if (std::sscanf(line, "%255[^:\n]:%lu:%lu", name, &first, &count) == 3 && uid >= first
            && uid - first < count) {
            *owner = name;
            found = true;
        }
    }
    std::fclose(file);
    return found;
}

} // namespace

Person personOf(uid_t uid, const char *subuidFile)
{
    Person person;
    std::string owner;
    if (accountOf(uid, &person.name)) {
        person.kind = Person::Kind::Account;
        person.owner = uid;
    } else if (rangeOwner(uid, subuidFile, &owner) && uidOfAccount(owner, &person.owner)
               && accountOf(person.owner, &owner)) {
        person.kind = Person::Kind::Subordinate;
        person.name = owner + ", uid " + std::to_string(uid);
    } else {
        person.name = "uid " + std::to_string(uid);
    }
    return person;
}

} // namespace referee
