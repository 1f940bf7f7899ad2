// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// How many games each person and the machine hold open at once, counted in
// memory by the front door: a game is admitted within every bound, or
// refused with the reason the pupil reads.
#pragma once

#include "person.h"

#include <map>
#include <string>

#include <sys/types.h>

namespace referee {

class Admissions
{
public:
    struct Bounds
    {
        int perPerson;
        // All uids that are nobody's share this one.
        int unknown;
        int machine;
    };

    explicit Admissions(Bounds bounds) : bounds(bounds) { }

    // Empty when PERSON may start one more game; the refusal otherwise.
    std::string refusalFor(const Person &person) const;
    // The game of PERSON runs in the worker PID / has ended.
    void enter(pid_t pid, const Person &person);
    void leave(pid_t pid);

    int open() const { return int(games.size()); }

private:
    long long keyOf(const Person &person) const;

    Bounds bounds;
    std::map<pid_t, long long> games;
    std::map<long long, int> perKey;
};

} // namespace referee
