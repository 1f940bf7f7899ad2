// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The register in an SQLite database on the machine's own disk, written by
// its referees alone: never in the record directory, which a lab may share
// over NFS, where SQLite's write-ahead log cannot live. Many workers write
// at once, each in short transactions with a bounded wait: one per answer,
// so a referee killed mid-game loses at most the answer in flight.
#pragma once

#include "gradebook.h"

#include <array>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace referee {

class SqliteGradebook : public Gradebook
{
public:
    // The register's layout; an older one is brought up to it in place.
    static constexpr int version = 1;

    // PATH is the database file, made when missing; a game begun drops the
    // games older than KEPTDAYS days. Nothing is opened until needed.
    SqliteGradebook(std::string path, int keptDays);
    ~SqliteGradebook() override;
    SqliteGradebook(const SqliteGradebook &) = delete;
    SqliteGradebook &operator=(const SqliteGradebook &) = delete;

    void beginGame(const std::string &account, const std::string &name) override;
    void nameGame(const std::string &name) override;
    void keepAnswer(const std::string &typed, const rules::Verdict &verdict) override;
    void endGame(Ending ending) override;
    long long currentGame() const override { return game; }
    bool summary(long long number, GameSummary *found) override;
    void setEnding(long long number, Ending ending) override;

    void pupils(const Scope &scope, const RowSink &sink) override;
    void games(const Scope &scope, const RowSink &sink) override;
    void mistakes(const Scope &scope, const RowSink &sink) override;
    void answers(const Scope &scope, long long number, const RowSink &sink) override;
    std::string accountOf(long long number) override;
    int erase(const std::string &account) override;

private:
    class Statement;

    sqlite3 *database();
    void open();
    void checkKind();
    void upgrade();
    void execute(const char *sql);
    [[noreturn]] void failWith(int code);

    std::string path;
    int keptDays;
    sqlite3 *db = nullptr;
    long long game = 0;
    int position = 0;
    // An answer's statements, prepared at the game's first answer: the
    // transaction's start, the answer, the game's counts, the commit.
    std::array<sqlite3_stmt *, 4> kept = {};
};

} // namespace referee
