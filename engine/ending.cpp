// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The three endings of a game: time out, Exit and a new game.
#include "tavola.h"

bool Tavola::RecordBeaten()
{
    using enum LabelName;
    return numericValue(caption(lblpunti)) < textToDouble(caption(lblScore));
}

void Tavola::storeBetterScore()
{
    if (!RecordBeaten())
        return;
    switch (SaveRecord()) {
    case Saved::Stored:
        messageBox(spokenAs(notice(QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"")),
                            QStringLiteral("Ok, ho registrato il tuo record, campione!")));
        break;
    case Saved::Held:
        // The referee judged the pace: the pupil learns why the record is
        // not there yet, and who can put it there.
        messageBox(notice(QStringLiteral("Hai risposto più in fretta di quanto si riesca a leggere e a scrivere.\n"
                                         "Il tuo punteggio diventerà record quando un insegnante lo avrà confermato.")));
        break;
    case Saved::NotBeaten:
        break;
    }
}

void Tavola::EndGame()
{
    const QString date = services.shortDate();
    messageBox(spokenAs(notice(QStringLiteral("Ciao a presto. Ore ") + QString::number(ticksLeft),
                               QStringLiteral("Data ") + date),
                        spokenGoodbye(), QStringLiteral("Data ") + spokenDate(date)));
    storeBetterScore();
    endProgram();
}

void Tavola::cmdExit_Click()
{
    const Answer answer = messageBox(
            confirmation(QStringLiteral("Vuoi veramente lasciarmi  ?"), QStringLiteral("Uscire dal programma")));
    if (answer == Answer::No)
        return;
    storeBetterScore();
    endProgram();
}

void Tavola::Next_Click()
{
    const Answer answer = messageBox(
            confirmation(QStringLiteral("INIZIAMO UNA NUOVA GARA  ?"), QStringLiteral("INIZIARE NUOVA GARA")));
    if (answer == Answer::No)
        return;
    storeBetterScore();

    // This window is done: it takes no more events, and a fresh one starts
    // the next game from the name prompt.
    ended = true;
    controls.unload();
    services.showNewTavola();
}
