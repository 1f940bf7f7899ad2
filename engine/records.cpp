// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files: where they lie, reading them and storing a new record.
#include "tavola.h"

#include "ansi.h"


QString Tavola::GetSystemDir()
{
    // The directory query fills a buffer of 128 characters.
    QString directory = files.windowsDirectory().left(128).trimmed();
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory;
}

// Shows the stored record; the first start on a machine creates the two
// files empty. Both are read together, so a save in progress is seen whole
// or not at all.
void Tavola::readRecord()
{
    using enum LabelName;
    try {
        const StoredRecord stored = files.readRecord(recordDir);
        setCaption(lblpunti, fromAnsi(stored.score));
        setCaption(lblnome, fromAnsi(stored.holder));
    } catch (const FileError &error) {
        // The game goes on with no record: it counts as 0 and shows empty.
        setCaption(lblpunti, QString());
        setCaption(lblnome, QString());
        reportFileError(error, QStringLiteral("Non riesco a leggere il record."));
    }
}

// Stores the score and the player's name as one pair. When another player
// has meanwhile stored a record this game no longer beats, nothing is
// written. Returns whether the record was stored.
bool Tavola::SaveRecord()
{
    using enum LabelName;
    try {
        return files.saveRecord(recordDir, caption(lblScore), toAnsi(caption(lblnome1)));
    } catch (const FileError &error) {
        reportFileError(error, QStringLiteral("Non riesco a registrare il record: resta quello di prima."));
        return false;
    }
}

void Tavola::reportFileError(const FileError &error, const QString &what)
{
    messageBox(warning(what + QStringLiteral("\n\n") + error.path + QStringLiteral(": ") + error.reason));
}
