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

    // Milliseconds on a clock that only goes forward.
    using Millis = long long;

    explicit Admissions(Bounds bounds) : bounds(bounds) { }

    // Empty when PERSON may start one more game at NOW; the refusal
    // otherwise.
    std::string refusalFor(const Person &person, Millis now) const;
    // The game of PERSON runs in the worker PID.
    void enter(pid_t pid, const Person &person);
    // The game of PID has ended at NOW. One that ended without a line was a
    // connection opened only to be closed, as a flood opens them: its
    // person is then turned away at once for a while, a second, then twice
    // as long each time up to ten, so that a flood costs the machine a fork
    // now and then, not one for each connection. A game that spoke ends
    // the penalty.
    void leave(pid_t pid, bool heard, Millis now);

    int open() const { return int(games.size()); }

private:
    long long keyOf(const Person &person) const;

    struct Penalty
    {
        Millis until = 0;
        Millis length = 0;
    };

    Bounds bounds;
    std::map<pid_t, long long> games;
    std::map<long long, int> perKey;
    std::map<long long, Penalty> penalties;
};

} // namespace referee
