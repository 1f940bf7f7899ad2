// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game's side of the referee: one game per connection, to the
// machine's referee (the installed game) or to one the game starts itself
// over a socket pair, on the player's own record; the protocol's requests
// and the checks of each reply, and the fallback on the player's own record
// when the class's cannot be reached. The stream itself: transport.h.
#pragma once

#include "recordservice.h"
#include "transport.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace connection {

class RefereeConnection : public RecordService
{
public:
    struct Place
    {
        // The machine's referee; empty: none, play on the player's own record.
        QString socketPath;
        // The referee program the game starts itself, and the directory of
        // the player's own record.
        QString refereeProgram;
        QString personalDirectory;
        // The register of the games played on it; empty: none is kept.
        QString personalRegister;
    };

    explicit RefereeConnection(Place place);
    ~RefereeConnection() override;
    RefereeConnection(const RefereeConnection &) = delete;
    RefereeConnection &operator=(const RefereeConnection &) = delete;

    // Where the running program keeps its record: the installed game asks
    // the machine's referee, a game from the build tree keeps its own.
    static Place placeOfProgram();

    // Connects to the machine's referee ahead of the game, so that systemd
    // starts it while the player types a name; the game begins on this
    // connection, or on a fresh one should it have gone meanwhile.
    void prepare();

    void startGame(const QByteArray &player) override;
    StoredRecord readRecord() override;
    PosedQuestion nextQuestion() override;
    Verdict judge(const QString &typed) override;
    Saved saveRecord(const QByteArray &holder) override;
    QString takeNotice() override;

    // For the teachers' command line: the history, one line per change, and
    // the reset. Throw FileError, with the referee's refusal as the reason.
    QByteArray history();
    void resetRecord();
    // A teacher's word on game NUMBER of the register: a game held for its
    // pace confirmed, or any game struck. Each gives whether the record
    // changed.
    bool confirmGame(qint64 number);
    bool strikeGame(qint64 number);

private:
    // Waits at most WAIT to be let in by a busy referee.
    void connectShared(std::chrono::milliseconds wait);
    // Starts the game on the connection just made.
    void begin();
    void openForTeacher();
    bool judgeGame(const char *request, const char *replyWord, qint64 number);
    void startPersonal();
    void close();
    // Names the referee at the other end in a message.
    QString what() const;
    // Sends LINE (and PAYLOAD) and gives the reply's first line; for a
    // reply that carries bytes, BYTES receives them. A failure of the
    // connection throws FileError; an error reply too.
    QByteArray ask(const QByteArray &line, QByteArray *bytes = nullptr, const QByteArray &payload = QByteArray());
    // The connection failed in the middle of a game: the player's own
    // referee takes over.
    bool fallBack(const FileError &error);

    Place place;
    QString notice;
    // Who plays, for the register of whichever referee the game begins with.
    QByteArray player;
    Transport transport;
    bool shared = false;
    bool started = false;
    bool prepared = false;
    std::optional<FileError> pending;
};

} // namespace connection
