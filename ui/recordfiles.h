// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files on a POSIX system: one machine-wide directory that every
// user of the machine may write, a lock file beside the records, and
// replacement by rename so that a reader never sees a torn record.
#pragma once

#include "tavola.h"

#include <QString>

class PosixRecordFiles : public RecordFiles
{
public:
    explicit PosixRecordFiles(QString directory);
    ~PosixRecordFiles() override;

    PosixRecordFiles(const PosixRecordFiles &) = delete;
    PosixRecordFiles &operator=(const PosixRecordFiles &) = delete;

    QString windowsDirectory() override;

    // Creates the directory when it is missing (open to every local user),
    // then takes an fcntl lock on "dasmino.lock" inside it; taking a lock
    // drops the one held before. The lock file is never deleted. A shared
    // lock in a directory nobody can write to goes on without a lock file,
    // since nobody can change the records there either. With the lock, a
    // save whose writer died between its renames is finished first.
    // fcntl locks belong to the process: only one object of a process may
    // lock a given directory.
    void lock(const QString &directory, bool exclusive) override;
    void unlock() override;

    void ensureFile(const QString &path) override;
    QByteArray readFile(const QString &path) override;
    // Writes every file to a temporary beside it and flushes them all before
    // the first rename, so a failure before the renames changes nothing.
    // The first rename commits the save. Call it under the exclusive lock.
    void replaceFiles(const QList<FileContent> &files) override;

private:
    QString directory;
    int lockFd = -1;
};
