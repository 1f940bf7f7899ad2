// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Who is on the other end of the referee's socket, as the kernel tells it:
// never what the caller says of itself.
#pragma once

#include <string>
#include <sys/types.h>

namespace referee {

struct Caller
{
    uid_t uid = uid_t(-1);
    // Who it is for the history (person.h).
    std::string account;
    // Root, a member of the teachers' group, or, for a record of one's own,
    // the referee's own user.
    bool mayReset = false;
};

// The teachers' group: its members may reset the record.
inline constexpr char teachersGroup[] = "vortalmo-maestri";

// The peer of the connected socket FD. Throws Failure when FD is not a
// connected local socket.
Caller identifyCaller(int fd);

} // namespace referee
