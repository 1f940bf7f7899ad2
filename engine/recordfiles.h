// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files as the engine sees them.
#pragma once

#include <QByteArray>
#include <QString>

// A record file operation that failed: which file, and why, in words for the player.
struct FileError
{
    QString path;
    QString reason;
};

// The stored record as read: the two files' whole contents, 8-bit text.
struct StoredRecord
{
    QByteArray score;
    QByteArray holder;
};

// The machine-wide record directory and the two files in it. Every call that
// can fail throws FileError; then nothing has changed.
class RecordFiles
{
public:
    virtual ~RecordFiles() = default;

    // The machine-wide directory that stands in for the Windows directory.
    virtual QString windowsDirectory() = 0;

    // Creates each missing record file empty, then reads the two together:
    // nobody sees one player's score beside another's name.
    virtual StoredRecord readRecord(const QString &directory) = 0;

    // Stores SCORE (decimal digits) and HOLDER (8-bit text) as the record,
    // each on its own line, unless the score on disk counts at least as
    // much: another player may have stored a better one meanwhile. Returns
    // whether it stored.
    virtual bool saveRecord(const QString &directory, const QString &score, const QByteArray &holder) = 0;
};
