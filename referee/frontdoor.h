// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The machine's referee service: one process that systemd starts on the
// first connection to its socket and that stays up while games run. It
// accepts every connection at once, reads who is on the other end and
// decides before any other work: within the bounds the game gets a worker
// of its own, forked inside the same sandbox, so that a fault in one game
// touches no other; past a bound the pupil reads why, and the connection
// closes at once, with no log line. Counts live in memory only.
#pragma once

#include <functional>

namespace referee {

// A worker's exit status when its connection closed without a line.
inline constexpr int silentExit = 3;

// Serves LISTENER, a listening local socket, until the service is stopped
// or no game has run for the referee's idle time (protocol.h).
// Each admitted connection runs GAME in a forked worker, with the
// connection as its argument; GAME gives the worker's exit status.
int serveFrontDoor(int listener, const std::function<int(int)> &game);

} // namespace referee
