// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "caller.h"

#include "failure.h"
#include "person.h"
#include "posixio.h"
#include "protocol.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace referee {

using protocol::retryInterrupted;

namespace {

// The peer's groups as they were when it connected, so a membership the
// account gained later in /etc/group counts only from its next login, as
// for every other right.
bool inGroup(int fd, const struct ucred &peer, gid_t wanted)
{
    if (peer.gid == wanted)
        return true;
    std::vector<gid_t> groups(64);
    socklen_t size = socklen_t(groups.size() * sizeof(gid_t));
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &size) != 0) {
        if (errno != ERANGE)
            return false;
        groups.resize(size / sizeof(gid_t) + 1);
        size = socklen_t(groups.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &size) != 0)
            return false;
    }
    groups.resize(size / sizeof(gid_t));
    for (gid_t gid : groups) {
        if (gid == wanted)
            return true;
    }
    return false;
}

bool isTeacher(int fd, const struct ucred &peer)
{
    if (peer.uid == 0)
        return true;
    std::vector<char> buffer(65536);
    struct group entry;
    struct group *found = nullptr;
    if (::getgrnam_r(teachersGroup, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    return inGroup(fd, peer, found->gr_gid);
}

} // namespace

Caller identifyCaller(int fd)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        failBecause(protocol::noPath, "il gioco non è collegato con un socket locale");
    Caller caller;
    caller.uid = peer.uid;
    caller.account = personOf(peer.uid).name;
    // A record of one's own is one's own to reset.
    caller.mayReset = peer.uid == ::geteuid() || isTeacher(fd, peer);
    return caller;
}

} // namespace referee
