// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record directory as the referee works on it: the score file, the holder
// file, the lock file beside them and the temporaries of a save.
#pragma once

#include "fd.h"
#include "protocol.h"

#include <optional>
#include <string>

namespace referee {

struct RecordPair
{
    std::string score;
    std::string holder;
};

class RecordDirectory
{
public:
    // Opens the directory, creating it when it is missing and we may.
    explicit RecordDirectory(const std::string &path);

    // Creates each missing record file empty, then reads both under a
    // shared lock. A file longer than a record can be is an error.
    RecordPair load();

    // Under the exclusive lock, stores SCORE and HOLDER, each on one line
    // ended by CR LF, unless the score on disk counts at least as much.
    // Gives whether it stored. Both files are replaced atomically: a reader
    // sees the old pair or the new one, never one file of each.
    // The history gets HISTORYLINE when the record changes.
    bool save(int score, const std::string &holder, const std::string &historyLine);
    // Whether SCORE would beat the record as it is now.
    bool beats(int score);

    // Under the exclusive lock, empties both files, as at the first start,
    // and adds HISTORYLINE to the history.
    void reset(const std::string &historyLine);

    // Under the exclusive lock, takes GAME (as the history names it) out of
    // the record's history: when it holds the record, the record goes back
    // to the one it replaced, skipping struck ones, or to none. The history
    // gets "STAMP\t<score>\tACCOUNT\t<name>\tannullata GAME", the record as
    // it is after. Gives whether the record changed.
    bool strike(const std::string &game, const std::string &stamp, const std::string &account);

    // The last changes of the record, one line each, oldest first.
    std::string history();

private:
    std::string pathOf(const std::string &name) const;
    protocol::Fd lock(bool exclusive);
    void ensureFile(const std::string &name);
    // The file's bytes; a file longer than a record can be is an error.
    std::string readRecord(const std::string &name);
    // The file's bytes, or none when it is longer than a record can be.
    std::optional<std::string> readRecordFile(const std::string &name, std::size_t limit = protocol::maxFileSize);
    void checkReplaceable(const std::string &name);
    void replace(const std::string &scoreBytes, const std::string &holderBytes);
    void addToHistory(const std::string &line);
    // Whether SCORE beats the score file, the lock already held.
    bool beatsOnDisk(int score);
    // The history file's bytes, empty when it is missing; none when it
    // cannot be read (not a plain file, too long).
    std::optional<std::string> readHistory();
    bool hasInterruptedSave();
    void finishInterruptedSaves();

    std::string path;
    protocol::Fd directory;
};

} // namespace referee
