// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "admissions.h"

#include <algorithm>

namespace referee {

namespace {

// All persons of kind Unknown share this one key, so they share one count and one penalty.
constexpr long long unknownKey = -1;
constexpr Admissions::Millis firstPenalty = 1000;
constexpr Admissions::Millis longestPenalty = 10000;

} // namespace

long long Admissions::keyOf(const Person &person) const
{
    return person.kind == Person::Kind::Unknown ? unknownKey : static_cast<long long>(person.owner);
}

std::string Admissions::refusalFor(const Person &person, Millis now) const
{
    // The checks run in order: the machine-wide bound, then a running penalty, then the per-person
    // or unknown bound.
    if (open() >= bounds.machine)
        return "ci sono già " + std::to_string(bounds.machine) + " partite aperte su questo computer: riprova tra poco";
    const auto penalty = penalties.find(keyOf(person));
    // A penalty refuses only while NOW is before its end. An expired entry is kept, so its length
    // can still double later.
    if (penalty != penalties.end() && now < penalty->second.until)
        return "troppe connessioni aperte e chiuse senza giocare: riprova tra qualche secondo";
    const auto found = perKey.find(keyOf(person));
    const int held = found == perKey.end() ? 0 : found->second;
    if (person.kind == Person::Kind::Unknown && held >= bounds.unknown)
        return "troppe partite aperte da utenti senza account: riprova tra poco";
    if (person.kind != Person::Kind::Unknown && held >= bounds.perPerson)
        return "hai già " + std::to_string(bounds.perPerson) + " partite aperte: chiudine una";
    return std::string();
}

void Admissions::enter(pid_t pid, const Person &person)
{
    const long long key = keyOf(person);
    // games remembers each pid's key, so leave needs only the pid.
    games[pid] = key;
    ++perKey[key];
}

void Admissions::leave(pid_t pid, bool heard, Millis now)
{
    const auto game = games.find(pid);
    if (game == games.end())
        return;
    const long long key = game->second;
    const auto count = perKey.find(key);
    // A count that reaches zero is erased, so perKey holds only keys that still have games.
    if (count != perKey.end() && --count->second <= 0)
        perKey.erase(count);
    games.erase(game);
    if (heard) {
        penalties.erase(key);
        return;
    }
    Penalty &penalty = penalties[key];
    // Successive silent endings give 0 → 1000, then 2000, 4000, 8000, and then 10000, because
    // 16000 is capped.
    penalty.length = std::min(std::max(penalty.length * 2, firstPenalty), longestPenalty);
    penalty.until = now + penalty.length;
}

} // namespace referee
