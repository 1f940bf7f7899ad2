// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What the game and the record keeper say to each other. Plain C++: the
// keeper has no Qt.
//
//   vortalmo-keeper DIRECTORY leggi          creates the missing record files
//                                            and reads the pair
//   vortalmo-keeper DIRECTORY salva SCORE    stores SCORE and the name read
//                                            from standard input, unless the
//                                            record on disk counts as much
//
// The keeper answers on standard output with one of:
//   "RECORD <n> <m>\n" then the score file's n bytes and the holder file's m
//   "SALVATO\n"        the pair is stored
//   "NON BATTUTO\n"    the record on disk counts as much: nothing written
//   "ERRORE\n<path>\n<reason>\n"   nothing changed; the reason is in Italian
#pragma once

#include <cstddef>

namespace keeper {

inline constexpr char readOperation[] = "leggi";
inline constexpr char saveOperation[] = "salva";

inline constexpr char recordReply[] = "RECORD";
inline constexpr char storedReply[] = "SALVATO";
inline constexpr char notBeatenReply[] = "NON BATTUTO";
inline constexpr char errorReply[] = "ERRORE";

// A record file longer than this is not a record.
inline constexpr std::size_t maxFileSize = 4096;
// The longest name the keeper takes on its standard input, in bytes.
inline constexpr std::size_t maxNameSize = 1024;
// The keeper's longest answer: a reply line and two whole files.
inline constexpr std::size_t maxReplySize = 2 * maxFileSize + 4096;

// How long the keeper waits for the lock before it gives up, and how long
// the game waits for the keeper before it stops waiting.
inline constexpr int lockWaitSeconds = 3;
inline constexpr int replyWaitMilliseconds = 10000;

} // namespace keeper
