// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registerwindow.h"

#include "csvexport.h"
#include "describedchartview.h"
#include "registercharts.h"
#include "registertable.h"
#include "registertext.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace gradebook {

namespace {

QDateEdit *dateEdit(const QString &accessibleName, const QDate &date)
{
    // The same day format as dayText, with a calendar to pick from.
    auto *edit = new QDateEdit(date);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setAccessibleName(accessibleName);
    return edit;
}

QPushButton *button(const QString &text, const QString &accessibleName)
{
    auto *pushButton = new QPushButton(text);
    pushButton->setAccessibleName(accessibleName);
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

RegisterWindow::RegisterWindow(RegisterService &service, QWidget *parent)
    : QMainWindow(parent), service(service)
{
    setWindowTitle(QStringLiteral("Registro di Vortalmo"));
    // The calendar's months and days, and the numbers in the tables, in Italian.
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // Read before rangeBar, which adds the erase and game buttons only for a teacher; if the
    // question fails, isTeacher stays false and the warning waits for the window to be shown.
    attempt(QStringLiteral("Il registro non dice se sei un insegnante."), [&] { isTeacher = service.teacher(); });
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // rangeBar comes before tables, so gameActions runs while games is still null; reload needs
    // the dates, tables and charts all built.
    layout->addWidget(rangeBar());
    panes = new QSplitter(Qt::Horizontal);
    panes->addWidget(tables());
    panes->addWidget(charts());
    // A wider window widens the charts; the tables keep the width of their columns.
    panes->setStretchFactor(0, 0);
    panes->setStretchFactor(1, 1);
    layout->addWidget(panes, 1);
    setCentralWidget(page);
    resize(1240, 860);
    // The tables are filled before the window is shown; fitTables sizes them later, in showEvent.
    reload();
    pupils->setFocus();
}

RegisterRange RegisterWindow::range() const
{
    return {from->date(), to->date()};
}

QWidget *RegisterWindow::rangeBar()
{
    const QDate today = QDate::currentDate();
    // From the first day of the school year to today, so the register opens on the year so far.
    from = dateEdit(QStringLiteral("Dal giorno"), schoolYearStart(today));
    to = dateEdit(QStringLiteral("Al giorno"), today);
    from->setObjectName(QStringLiteral("from"));
    to->setObjectName(QStringLiteral("to"));
    exportButton = button(QStringLiteral("&Esporta…"), QStringLiteral("Esporta il registro in un file CSV"));
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setToolTip(QStringLiteral("Tutte le risposte dei giorni scelti, di ogni alunno che vedi, in un file CSV"));
    // Either date changing rereads every table and chart through reload.
    connect(from, &QDateEdit::dateChanged, this, &RegisterWindow::reload);
    connect(to, &QDateEdit::dateChanged, this, &RegisterWindow::reload);
    connect(exportButton, &QPushButton::clicked, this, &RegisterWindow::chooseExportFile);
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Each label's mnemonic, Alt+D or Alt+L, moves focus to its date edit through the buddy.
    for (auto [text, edit] : {std::pair{QStringLiteral("&Dal"), from}, std::pair{QStringLiteral("A&l"), to}}) {
        auto *label = new QLabel(text);
        label->setBuddy(edit);
        row->addWidget(label);
        row->addWidget(edit);
        row->addSpacing(12);
    }
    row->addStretch(1);
    row->addWidget(exportButton);
    // A pupil's window gets neither the erase button nor the game actions, so eraseButton and
    // confirmButton stay null.
    if (isTeacher) {
        eraseButton = button(QStringLiteral("&Cancella alunno…"), QStringLiteral("Cancella alunno: tutte le sue partite"));
        eraseButton->setObjectName(QStringLiteral("erase"));
        connect(eraseButton, &QPushButton::clicked, this, &RegisterWindow::confirmErase);
        row->addWidget(eraseButton);
        row->addWidget(gameActions());
    }
    return bar;
}

QWidget *RegisterWindow::tables()
{
    pupils = new RegisterTable(QStringLiteral("Alunni"), {QStringLiteral("Account"), QStringLiteral("Nomi"),
        QStringLiteral("Partite"), QStringLiteral("Migliore"), QStringLiteral("Ultima partita")});
    games = new RegisterTable(QStringLiteral("Partite"), {QStringLiteral("Numero"), QStringLiteral("Inizio"),
        QStringLiteral("Fine"), QStringLiteral("Come è finita"), QStringLiteral("Esatte"), QStringLiteral("Sbagliate")});
    answers = new RegisterTable(QStringLiteral("Risposte"), {QStringLiteral("Ora"), QStringLiteral("Domanda"),
        QStringLiteral("Risposta"), QStringLiteral("Esito"), QStringLiteral("Errore"), QStringLiteral("Millisecondi")});
    pupils->setObjectName(QStringLiteral("pupils"));
    games->setObjectName(QStringLiteral("games"));
    answers->setObjectName(QStringLiteral("answers"));
    // The selection drives the window: a pupil chosen shows their games, a game chosen shows its
    // answers.
    connect(pupils, &QTableWidget::itemSelectionChanged, this, &RegisterWindow::showPupil);
    connect(games, &QTableWidget::itemSelectionChanged, this, &RegisterWindow::showGame);
    // Their texts, with the &P and &R mnemonics, are set by showPupil and showGame.
    gamesHeading = new QLabel;
    answersHeading = new QLabel;
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(headed(new QLabel(QStringLiteral("&Alunni")), pupils));
    split->addWidget(headed(gamesHeading, games));
    split->addWidget(headed(answersHeading, answers));
    return split;
}

QWidget *RegisterWindow::headed(QLabel *heading, RegisterTable *table)
{
    // The buddy sends the heading's mnemonic to the table, so Alt and the letter focuses it.
    heading->setBuddy(table);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading);
    column->addWidget(table, 1);
    return box;
}

QWidget *RegisterWindow::charts()
{
    gamesView = new DescribedChartView(QStringLiteral("Risposte esatte per partita"));
    mistakesView = new DescribedChartView(QStringLiteral("Errori per tipo"));
    gamesView->setObjectName(QStringLiteral("gamesChart"));
    mistakesView->setObjectName(QStringLiteral("mistakesChart"));
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(gamesView);
    split->addWidget(mistakesView);
    return split;
}

void RegisterWindow::reload()
{
    // The pupil selected before the reload, reselected after it when still in the range.
    const QVariant chosen = pupils->selectedKey();
    QList<PupilRow> rows;
    // On failure rows stays empty and the table is emptied.
    attempt(QStringLiteral("Gli alunni del registro non si possono leggere."), [&] { rows = service.pupils(range()); });
    QList<QVariantList> cells;
    QVariantList keys;
    for (const PupilRow &pupil : rows) {
        cells.append({pupil.account, pupil.names.join(QStringLiteral(", ")), pupil.games, pupil.best,
                      minuteText(pupil.lastPlayed)});
        keys.append(pupil.account);
    }
    {
        // Blocks the selection signal so selectKey and selectRow do not run showPupil; it is
        // called once below, even when the same pupil stays selected, because their games depend
        // on the new range.
        const QSignalBlocker quiet(pupils);
        pupils->setRows(cells, keys);
        // If the pupil left the range, the first row is chosen; with no rows nothing is selected
        // and showPupil empties the rest.
        if (!pupils->selectKey(chosen) && pupils->rowCount() > 0)
            pupils->selectRow(0);
    }
    showPupil();
}

void RegisterWindow::showPupil()
{
    // An empty account, when no pupil is selected, skips every service call and empties the games,
    // charts and answers.
    const QString account = pupils->selectedKey().toString();
    QList<GameRow> played;
    QList<MistakeCount> mistakes;
    if (!account.isEmpty()) {
        attempt(QStringLiteral("Le partite di %1 non si possono leggere.").arg(account),
                [&] { played = service.games(account, range()); });
        attempt(QStringLiteral("Gli errori di %1 non si possono leggere.").arg(account),
                [&] { mistakes = service.mistakes(account, range()); });
    }
    QList<QVariantList> cells;
    QVariantList keys;
    // Refilled in step with the games table, so updateGameActions finds the ending of any game
    // selected there.
    endings.clear();
    for (const GameRow &game : played) {
        endings.insert(game.number, game.ending);
        // A game's number names it: written as it is, with no thousands' dot.
        cells.append({QString::number(game.number), minuteText(game.started), minuteText(game.ended), game.ending, game.right,
                      game.wrong});
        keys.append(game.number);
    }
    gamesHeading->setText(account.isEmpty() ? QStringLiteral("&Partite") : QStringLiteral("&Partite di %1").arg(account));
    // The spoken name is the heading's text without its mnemonic marker.
    games->setAccessibleName(gamesHeading->text().remove(QLatin1Char('&')));
    {
        // Blocked so selecting the latest game does not run showGame here; it runs once at the
        // end, after the charts. With no games, row -1 selects nothing.
        const QSignalBlocker quiet(games);
        games->setRows(cells, keys);
        games->selectRow(games->rowCount() - 1); // the latest game
    }
    gamesView->display(gamesChart(played), describeGames(played));
    mistakesView->display(mistakesChart(mistakes), describeMistakes(mistakes));
    if (eraseButton)
        eraseButton->setEnabled(!account.isEmpty());
    showGame();
}

void RegisterWindow::showGame()
{
    // Invalid when no game is selected, which also leaves the answers table empty.
    const QVariant game = games->selectedKey();
    QList<AnswerRow> given;
    if (game.isValid()) {
        attempt(QStringLiteral("Le risposte della partita %1 non si possono leggere.").arg(game.toLongLong()),
                [&] { given = service.answers(game.toLongLong()); });
    }
    QList<QVariantList> cells;
    for (const AnswerRow &answer : given) {
        cells.append({clockText(answer.at), questionText(answer.base, answer.exponent), answer.typed,
                      answer.verdict, answer.mistake, answer.millis});
    }
    answersHeading->setText(game.isValid() ? QStringLiteral("&Risposte della partita %1").arg(game.toLongLong())
                                           : QStringLiteral("&Risposte"));
    answers->setAccessibleName(answersHeading->text().remove(QLatin1Char('&')));
    // Answers are never selected by key, so each row gets a null one.
    answers->setRows(cells, QVariantList(cells.size()));
    // The selected game changed, so the confirm and strike buttons follow its ending.
    updateGameActions();
}

void RegisterWindow::chooseExportFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Esporta il registro"),
        QDir::home().filePath(QStringLiteral("registro-vortalmo.csv")), QStringLiteral("File CSV (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        exportTo(path);
}

bool RegisterWindow::exportTo(const QString &path)
{
    // QSaveFile writes to a temporary file and replaces PATH only on commit, so a failed export
    // leaves any file already there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("Il file %1 non si può scrivere.").arg(path), file.errorString());
        return false;
    }
    writeCsv(file, {}, true);
    qsizetype count = 0;
    // Called by the service with lists of answers; each list is written as it comes and counted
    // for the closing message.
    const auto sink = [&](const QList<AnswerRow> &rows) {
        writeCsv(file, rows, false);
        count += rows.size();
    };
    // Returning here skips commit, and the uncommitted QSaveFile is discarded when it goes out of
    // scope.
    if (!attempt(QStringLiteral("Il registro non si può esportare."),
                 [&] { service.exportAnswers(range(), QString(), sink); }))
        return false;
    if (!file.commit()) {
        warn(QStringLiteral("Il file %1 non si può scrivere.").arg(path), file.errorString());
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Esportate %1 risposte in %2.").arg(count).arg(path));
    return true;
}

void RegisterWindow::confirmErase()
{
    const QString account = pupils->selectedKey().toString();
    if (account.isEmpty())
        return;
    // The account is captured by value, so Yes erases the pupil selected when asked.
    askFirst(QStringLiteral("Cancellare tutte le partite di %1 dal registro?\n"
                            "Saranno cancellate per sempre: non si potranno recuperare.").arg(account),
             [this, account] { erase(account); });
}

void RegisterWindow::askFirst(const QString &question, const std::function<void()> &onYes)
{
    auto *box = new QMessageBox(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
    QPushButton *yes = box->addButton(QStringLiteral("&Sì"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Enter pressed by habit keeps what there is.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    // Deleted when closed, so each question gets a fresh box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // onYes is copied into the handler, since the reference passed in does not outlive this call;
    // yes is compared with the button actually clicked.
    connect(box, &QMessageBox::finished, this, [box, yes, onYes] {
        if (box->clickedButton() == yes)
            onYes();
    });
    // open() returns at once, so askFirst does not wait: the answer arrives later through
    // finished.
    box->open();
}

void RegisterWindow::erase(const QString &account)
{
    int count = 0;
    if (!attempt(QStringLiteral("Le partite di %1 non si possono cancellare.").arg(account),
                 [&] { count = service.erasePupil(account); }))
        return;
    // count is the number of games erased, which picks the singular or plural message.
    statusBar()->showMessage(count == 1 ? QStringLiteral("Cancellata 1 partita di %1.").arg(account)
                                        : QStringLiteral("Cancellate %1 partite di %2.").arg(count).arg(account));
    reload();
}

// Only FileError is caught, and turned into a warning; any other exception leaves the window. When
// the call throws, the value it was to assign keeps its earlier one, as rows does in reload.
bool RegisterWindow::attempt(const QString &what, const std::function<void()> &call)
{
    try {
        call();
        return true;
    } catch (const FileError &error) {
        warn(what, error.reason);
        return false;
    }
}

// Every failure since the box was last closed in one box, each once: a
// register that cannot be read fails again at each change of the dates.
void RegisterWindow::warn(const QString &what, const QString &reason)
{
    // The reason, when there is one, goes on its own line under what failed.
    const QString text = reason.isEmpty() ? what : what + QLatin1Char('\n') + reason;
    if (!warnings.contains(text))
        warnings.append(text);
    // Before the window is shown the warning only waits; showEvent shows it later.
    if (isVisible())
        showWarnings();
}

void RegisterWindow::showWarnings()
{
    if (warnings.isEmpty())
        return;
    // One box at a time: while it is open, new warnings only rewrite its text.
    if (!warningBox) {
        warningBox = new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
        warningBox->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the box clears the list, so later failures start a new box; QPointer turns null
        // when the box is deleted on close.
        connect(warningBox, &QMessageBox::finished, this, [this] { warnings.clear(); });
        warningBox->open();
    }
    warningBox->setText(warnings.join(QStringLiteral("\n\n")));
}

// The tables as wide as their columns, the charts the rest: measured once
// the window is shown, in the fonts its style gives the headers.
void RegisterWindow::fitTables()
{
    for (RegisterTable *table : {pupils, games, answers})
        table->resizeColumnsToContents();
    // The widest of the three tables sets the width of the whole column of tables.
    const int tablesWidth = std::max({pupils->contentWidth(), games->contentWidth(), answers->contentWidth()});
    // The charts take whatever width the splitter has left.
    panes->setSizes({tablesWidth, panes->width() - tablesWidth});
    // sized makes showEvent fit the tables only the first time, so a later show keeps the sizes
    // the user dragged.
    sized = true;
}

// Failures met before the window was shown wait for it, so their box opens
// over the window rather than on its own.
void RegisterWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!sized)
        fitTables();
    // Deferred to the event loop, after the show event returns, so the box opens over the window
    // already on screen.
    QTimer::singleShot(0, this, &RegisterWindow::showWarnings);
}

} // namespace gradebook
