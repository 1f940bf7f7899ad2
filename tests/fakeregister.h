// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A register held in memory that answers as the referee's does: games and
// answers as a test lays them down, the pupils and the mistakes counted
// from them, a pupil shown only their own, and any call made to fail.
#pragma once

#include "registerservice.h"

#include <QMap>
#include <QSet>

#include <algorithm>

// A RegisterService whose public fields are both the test's setup and the record of the calls
// made. Each call named in FAILING throws before it records or changes anything.
class FakeRegister : public RegisterService
{
public:
    // The account reported, and the only one whose games a non-teacher sees.
    QString who = QStringLiteral("prof");
    bool isTeacher = true;
    QList<GameRow> played;
    QList<AnswerRow> given;
    // The calls that throw, by name: "teacher", "pupils", "games",
    // "mistakes", "answers", "export", "erase", "confirm", "strike".
    QSet<QString> failing;
    QString reason = QStringLiteral("il registro non risponde");
    // Each argument of exportAnswers, erasePupil, confirmGame and strikeGame, appended in call
    // order after the fault check, so a failing call leaves no trace here.
    QList<RegisterRange> exportRanges;
    QStringList erased;
    QList<qint64> confirmed;
    QList<qint64> struck;

    QString account() override { return who; }
    bool teacher() override
    {
        failIf(QStringLiteral("teacher"));
        return isTeacher;
    }

    // Pupils come in account order, as QMap keeps them. BEST is the highest RIGHT and LASTPLAYED
    // the latest start, both taken with std::max over the visible games.
    QList<PupilRow> pupils(const RegisterRange &range) override
    {
        failIf(QStringLiteral("pupils"));
        QMap<QString, PupilRow> byAccount;
        QMap<QString, QMap<QString, int>> nameUses;
        for (const GameRow &game : visibleGames(range)) {
            PupilRow &pupil = byAccount[game.account];
            pupil.account = game.account;
            pupil.games += 1;
            pupil.best = std::max(pupil.best, game.right);
            pupil.lastPlayed = std::max(pupil.lastPlayed, game.started);
            nameUses[game.account][game.name] += 1;
        }
        for (auto pupil = byAccount.begin(); pupil != byAccount.end(); ++pupil)
            pupil->names = mostUsedFirst(nameUses[pupil.key()]);
        return byAccount.values();
    }

    QList<GameRow> games(const QString &account, const RegisterRange &range) override
    {
        failIf(QStringLiteral("games"));
        QList<GameRow> found;
        for (const GameRow &game : visibleGames(range)) {
            if (game.account == account)
                found.append(game);
        }
        return found;
    }

    // Each of the six kinds appears, even with count zero. Only answers with a mistake are
    // counted, and only if they belong to a visible game of ACCOUNT.
    QList<MistakeCount> mistakes(const QString &account, const RegisterRange &range) override
    {
        failIf(QStringLiteral("mistakes"));
        QList<MistakeCount> counts;
        for (const QString &kind : kinds())
            counts.append({kind, 0});
        // Counted from the rows themselves: a failing games() or answers()
        // leaves this call alone.
        for (const GameRow &game : visibleGames(range)) {
            for (const AnswerRow &answer : given) {
                if (game.account == account && answer.game == game.number && !answer.mistake.isEmpty())
                    counts[kinds().indexOf(answer.mistake)].count += 1;
            }
        }
        // The stable sort keeps ties in kinds() order: segno 2, scambio 2, the rest 0 gives segno,
        // scambio, prodotto, and so on.
        std::stable_sort(counts.begin(), counts.end(),
                         [](const MistakeCount &a, const MistakeCount &b) { return a.count > b.count; });
        return counts;
    }

    // Filters by game number only, without visibleGames(), so a non-teacher gets any game's
    // answers.
    QList<AnswerRow> answers(qint64 game) override
    {
        failIf(QStringLiteral("answers"));
        QList<AnswerRow> found;
        for (const AnswerRow &answer : given) {
            if (answer.game == game)
                found.append(answer);
        }
        return found;
    }

    // In pieces of three, as the referee sends a long export.
    void exportAnswers(const RegisterRange &range, const QString &account,
                       const std::function<void(const QList<AnswerRow> &)> &sink) override
    {
        failIf(QStringLiteral("export"));
        exportRanges.append(range);
        QList<AnswerRow> rows;
        // Rows follow the order of PLAYED, then of GIVEN. An empty ACCOUNT takes every visible
        // account.
        for (const GameRow &game : visibleGames(range)) {
            for (const AnswerRow &answer : given) {
                if ((account.isEmpty() || game.account == account) && answer.game == game.number)
                    rows.append(answer);
            }
        }
        // Seven rows reach SINK as 3, 3 and 1; no rows never call it.
        for (qsizetype start = 0; start < rows.size(); start += 3)
            sink(rows.mid(start, 3));
    }

    bool confirmGame(qint64 game) override
    {
        failIf(QStringLiteral("confirm"));
        confirmed.append(game);
        return endAs(game, QStringLiteral("record"));
    }

    bool strikeGame(qint64 game) override
    {
        failIf(QStringLiteral("strike"));
        struck.append(game);
        return endAs(game, QStringLiteral("annullata"));
    }

    // Game NUMBER now ended as ENDING; whether it held the record then.
    bool endAs(qint64 number, const QString &ending)
    {
        // Only the first game with NUMBER changes. HELD is true if it had the record before or now
        // gets it, so confirming a known game always gives true, while striking gives true only if
        // it had been "record". An unknown number changes nothing and gives false.
        for (GameRow &game : played) {
            if (game.number == number) {
                const bool held = game.ending == QLatin1String("record") || ending == QLatin1String("record");
                game.ending = ending;
                return held;
            }
        }
        return false;
    }

    // The game and answer rows of ACCOUNT are both removed, but only the games are counted in the
    // result.
    int erasePupil(const QString &account) override
    {
        failIf(QStringLiteral("erase"));
        erased.append(account);
        const auto theirs = [&](const auto &row) { return row.account == account; };
        given.removeIf(theirs);
        return int(played.removeIf(theirs));
    }

    // This fixed order is also the tie order of mistakes().
    static QStringList kinds()
    {
        return {QStringLiteral("segno"), QStringLiteral("prodotto"), QStringLiteral("esponente di uno"),
                QStringLiteral("esponente zero"), QStringLiteral("scambio"), QStringLiteral("altro")};
    }

private:
    void failIf(const QString &call) const
    {
        if (failing.contains(call))
            throw FileError{QStringLiteral("/var/games/vortalmo/registro"), reason};
    }

    QList<GameRow> visibleGames(const RegisterRange &range) const
    {
        QList<GameRow> found;
        for (const GameRow &game : played) {
            const QDate day = game.started.date();
            // A null bound leaves that side open; both bounds are inclusive, so a game started on
            // the TO day itself counts.
            const bool inRange = (range.from.isNull() || day >= range.from) && (range.to.isNull() || day <= range.to);
            if (inRange && (isTeacher || game.account == who))
                found.append(game);
        }
        return found;
    }

    // QMap gives the keys in alphabetical order, and the stable sort by use keeps that order among
    // equals: Bea 1, Ada 1, Cleo 2 gives Cleo, Ada, Bea.
    static QStringList mostUsedFirst(const QMap<QString, int> &uses)
    {
        QStringList names = uses.keys();
        std::stable_sort(names.begin(), names.end(),
                         [&](const QString &a, const QString &b) { return uses[a] > uses[b]; });
        return names;
    }
};
