// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files: where they lie, reading them and storing a new record.
#include "tavola.h"

#include <array>

namespace {

// The characters of bytes 0x80 to 0x9F in Windows-1252. The five bytes that
// it leaves undefined map to the control characters of the same number.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QByteArray toAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            for (size_t i = 0; i < cp1252High.size(); ++i) {
                if (cp1252High[i] == u) {
                    byte = char(0x80 + i);
                    break;
                }
            }
        }
        bytes.append(byte);
    }
    return bytes;
}

QString fromAnsi(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(cp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QString Tavola::GetSystemDir()
{
    // The directory query fills a buffer of 128 characters and gives the
    // directory's length.
    const QString buffer = files.windowsDirectory().left(128);
    const qsizetype length = buffer.size();
    QString directory = buffer.trimmed().left(length);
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
    messageBox(what + QStringLiteral("\n\n") + error.path + QStringLiteral(": ") + error.reason, MsgBox::Exclamation);
}
