// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A teacher's word on one game, from the register's window: a game held for
// its pace confirmed, any game struck. The referee decides whether the
// caller may; the buttons are only there for a teacher.
#include "registertable.h"
#include "registerwindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>

namespace gradebook {

namespace {

// The ending of a game held for its pace; updateGameActions compares each shown ending with it as
// exact text.
const QString heldEnding = QStringLiteral("da confermare");
// The ending of a struck game, compared the same way: a game that ended so can be neither
// confirmed nor struck again.
const QString struckEnding = QStringLiteral("annullata");

} // namespace

// Built only from rangeBar, and there only for a teacher, so confirmButton and strikeButton stay
// null in a pupil's window; it runs before tables() creates the games table.
QWidget *RegisterWindow::gameActions()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    confirmButton = new QPushButton(QStringLiteral("C&onferma partita"));
    confirmButton->setAccessibleName(QStringLiteral("Conferma partita: se batte il record, lo diventa"));
    confirmButton->setObjectName(QStringLiteral("confirm"));
    strikeButton = new QPushButton(QStringLiteral("A&nnulla partita…"));
    strikeButton->setAccessibleName(QStringLiteral("Annulla partita: se ha il record, torna quello di prima"));
    strikeButton->setObjectName(QStringLiteral("strike"));
    connect(confirmButton, &QPushButton::clicked, this, &RegisterWindow::confirmGame);
    connect(strikeButton, &QPushButton::clicked, this, &RegisterWindow::askStrike);
    row->addWidget(confirmButton);
    row->addWidget(strikeButton);
    updateGameActions();
    return actions;
}

// Only a held game waits for a confirmation; a struck one stays struck.
void RegisterWindow::updateGameActions()
{
    if (!confirmButton)
        return;
    const QVariant game = games ? games->selectedKey() : QVariant();
    // endings holds the games shown, filled by showPupil; a key missing from it gives an empty
    // ending. With heldEnding both buttons are enabled, with struckEnding neither, with any other
    // ending only strike, and with no game selected neither.
    const QString ending = game.isValid() ? endings.value(game.toLongLong()) : QString();
    confirmButton->setEnabled(ending == heldEnding);
    strikeButton->setEnabled(game.isValid() && ending != struckEnding);
}

void RegisterWindow::confirmGame()
{
    // record is set inside the call; when attempt catches a failure it has already warned, and
    // neither the message nor the reload follows.
    const QVariant game = games->selectedKey();
    if (!game.isValid())
        return;
    const qint64 number = game.toLongLong();
    bool record = false;
    if (!attempt(QStringLiteral("La partita %1 non si può confermare.").arg(number),
                 [&] { record = service.confirmGame(number); }))
        return;
    statusBar()->showMessage(record ? QStringLiteral("Partita %1 confermata: ora ha il record.").arg(number)
                                    : QStringLiteral("Partita %1 confermata: il record vale almeno altrettanto e resta.").arg(number));
    // Rereads every table, so the new ending reaches endings and the buttons; showPupil then
    // selects the latest game rather than this one.
    reload();
}

void RegisterWindow::askStrike()
{
    const QVariant game = games->selectedKey();
    if (!game.isValid())
        return;
    const qint64 number = game.toLongLong();
    // The number is captured now, so Yes strikes the game that was selected when asked, even if
    // the selection moves while the box is open.
    askFirst(QStringLiteral("Annullare la partita %1?\n"
                            "Se ha il record, il record torna a quello che aveva sostituito.").arg(number),
             [this, number] { strike(number); });
}

void RegisterWindow::strike(qint64 game)
{
    bool changed = false;
    if (!attempt(QStringLiteral("La partita %1 non si può annullare.").arg(game),
                 [&] { changed = service.strikeGame(game); }))
        return;
    statusBar()->showMessage(changed ? QStringLiteral("Partita %1 annullata: il record è tornato a quello di prima.").arg(game)
                                     : QStringLiteral("Partita %1 annullata: non aveva il record.").arg(game));
    reload();
}

} // namespace gradebook
