// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Who is on the other end of the referee's socket, as the kernel tells it:
// never what the caller says of itself.
#pragma once

#include "fd.h"

#include <string>
#include <sys/types.h>

namespace referee {

struct Caller
{
    uid_t uid = uid_t(-1);
    // The account's name for the history; its number when it has none.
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

// Takes one of the few connections an account may hold at once, as a lock
// on a file in SLOTDIRECTORY that the kernel drops when the referee ends.
// Gives an invalid Fd when all are taken.
protocol::Fd takeConnectionSlot(const std::string &slotDirectory, uid_t uid);

} // namespace referee
