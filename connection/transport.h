// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The stream to one referee: the machine's, through its socket, or one the
// game starts itself as its child over a socket pair. Every read is bounded
// in time and in size; a failure throws FileError in words for the pupil.
#pragma once

#include "recordservice.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace connection {

class Transport
{
public:
    using Clock = std::chrono::steady_clock;

    Transport() = default;
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // Connects to the machine's referee at SOCKETPATH, waiting at most WAIT
    // while its queue of new connections is full: the window never waits
    // longer for a pupil's flood.
    void connectTo(const QString &socketPath, std::chrono::milliseconds wait);
    // Starts PROGRAM as our child, with no more rights than the player, on
    // the record directory DIRECTORY, keeping its games in the register
    // REGISTERFILE unless that is empty.
    void spawn(const QString &program, const QString &directory, const QString &registerFile);
    // Closes the stream and reaps the child, if any: one that does not end
    // once it has read the end is stopped.
    void close();
    bool isOpen() const { return fd >= 0; }

    // False when the referee stopped reading: it may have said why before.
    bool sendAll(const QByteArray &bytes);
    // Reads until BUFFER holds COUNT bytes, or a line when COUNT is
    // negative, by DEADLINE and within the longest reply there is. WHAT
    // names the referee in a failure.
    void receive(QByteArray *buffer, qsizetype count, Clock::time_point deadline, const QString &what);
    // The rest of an error reply, "ERRORE\n<path>\n<reason>\n", whose first
    // line BUFFER has given, thrown as the referee's reason: about the file
    // at <path>, or about WHAT when there is none.
    [[noreturn]] void throwRefusal(QByteArray *buffer, Clock::time_point deadline, const QString &what);

private:
    int fd = -1;
    long long child = -1;
};

// The first line of BUFFER, without its "\n", taken out of it.
QByteArray takeLine(QByteArray *buffer);

// Where a player keeps a record of their own: $XDG_STATE_HOME/vortalmo, or
// ~/.local/state/vortalmo.
QString personalRecordDirectory();

} // namespace connection
