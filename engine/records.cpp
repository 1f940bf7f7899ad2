// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record and the referee: reading the record, storing a new one, and
// the referee's questions and verdicts.
#include "tavola.h"

#include "ansi.h"

// Shows the stored record; the first start on a machine creates the two
// files empty. Both are read together, so a save in progress is seen whole
// or not at all.
void Tavola::readRecord()
{
    using enum LabelName;
    try {
        const StoredRecord stored = referee.readRecord();
        setCaption(lblpunti, fromAnsi(stored.score));
        setCaption(lblnome, fromAnsi(stored.holder));
    } catch (const FileError &error) {
        // The game goes on with no record: it counts as 0 and shows empty.
        setCaption(lblpunti, QString());
        setCaption(lblnome, QString());
        reportFileError(error, QStringLiteral("Non riesco a leggere il record."));
    }
    tellNotice();
}

// Stores this game's score, as the referee counted it, with the player's
// name as one pair. When another player has meanwhile stored a record this
// game no longer beats, nothing is written. Returns what became of it.
Saved Tavola::SaveRecord()
{
    using enum LabelName;
    try {
        return referee.saveRecord(toAnsi(caption(lblnome1)));
    } catch (const FileError &error) {
        reportFileError(error, QStringLiteral("Non riesco a registrare il record: resta quello di prima."));
        return Saved::NotBeaten;
    }
}

void Tavola::reportFileError(const FileError &error, const QString &what)
{
    messageBox(warning(what + QStringLiteral("\n\n") + error.path + QStringLiteral(": ") + error.reason));
}

// Said once: the class's record could not be reached, the game goes on with
// the player's own.
bool Tavola::tellNotice()
{
    const QString notice = referee.takeNotice();
    if (notice.isEmpty())
        return false;
    messageBox(warning(notice));
    return true;
}

// In the middle of a game another referee took over (the class's went
// away): the game now shows that one's record, and its count, which starts
// from nothing.
void Tavola::handOver()
{
    using enum LabelName;
    readRecord();
    correctCount = 0;
    wrongCount = 0;
    setCaption(lblScore, formatNumber(correctCount, QStringLiteral("####0")));
    setCaption(lblScore1, formatNumber(wrongCount, QStringLiteral("###0")));
    setCaption(lblScore2, formatNumber(correctCount + wrongCount, QStringLiteral("####0")));
}

// Without a referee there is no question to ask nor answer to judge: the
// player is told why, and the program ends, storing nothing.
template<typename Call>
auto Tavola::askReferee(Call call, const QString &without)
{
    try {
        const auto reply = call();
        if (tellNotice())
            handOver();
        return reply;
    } catch (const FileError &error) {
        reportFileError(error, without);
        endProgram();
    }
}

PosedQuestion Tavola::askQuestion()
{
    return askReferee([this] { return referee.nextQuestion(); },
                      QStringLiteral("Non posso fare domande senza l'arbitro del gioco."));
}

Verdict Tavola::askVerdict()
{
    return askReferee([this] { return referee.judge(controls.answerText()); },
                      QStringLiteral("Non posso giudicare la risposta senza l'arbitro del gioco."));
}
