// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register window on a small class held in memory: what its
// tables show, what a pupil may not do, the charts in words, failures of
// the register, and the CSV a spreadsheet with Italian settings opens.
#include "csvexport.h"
#include "describedchartview.h"
#include "fakeregister.h"
#include "registercharts.h"
#include "registertext.h"
#include "registerwindow.h"

#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace gradebook;

// These three types are registered with Qt's meta-type system so the data functions can put them
// in QTest columns and QFETCH can read them back; the other column types are already known to Qt.
Q_DECLARE_METATYPE(QList<GameRow>)
Q_DECLARE_METATYPE(QList<MistakeCount>)
Q_DECLARE_METATYPE(AnswerRow)

namespace {

// Builds a local date and time. The seconds default to zero because most rows in the class need
// only the hour and the minute.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Builds a GameRow that ended fifteen minutes after it began. A game whose ending is "interrotta"
// gets a null end instead, which the games table shows as an empty "Fine" cell. For example, a
// start of 10:00 gives an end of 10:15.
GameRow game(qint64 number, const QString &account, const QString &name, const QDateTime &started,
             const QString &ending, int right, int wrong)
{
    const QDateTime ended = ending == QLatin1String("interrotta") ? QDateTime() : started.addSecs(15 * 60);
    return {number, account, name, started, ended, ending, right, wrong};
}

// Builds an answer of GAME given SECOND seconds after it began. The verdict follows from the
// mistake: an empty mistake makes it "esatta", any other makes it "sbagliata". For example, game 4
// starts at 09:30, so second 5 becomes 09:30:05.
AnswerRow answer(const GameRow &game, int second, int base, int exponent, const QString &typed,
                 const QString &mistake, qint64 millis)
{
    const QString verdict = mistake.isEmpty() ? QStringLiteral("esatta") : QStringLiteral("sbagliata");
    return {game.number, game.started.addSecs(second), game.account, game.name, base, exponent, typed,
            verdict, mistake, millis};
}

// Anna played three times this school year, Bruno once, Carla only the
// year before.
void fillClass(FakeRegister &fake)
{
    // Anna's counts below drive many checks. In the school year she has games 1, 2 and 4, with a
    // best of 25. She used the name "Anna" twice and "Anna B." once. Her mistakes are segno 2, and
    // prodotto, esponente zero and altro once each.
    const GameRow first = game(1, "anna", "Anna", at(2026, 10, 1, 10, 0), "non record", 3, 2);
    const GameRow best = game(2, "anna", "Anna", at(2026, 11, 5, 11, 0), "record", 25, 1);
    const GameRow bruno = game(3, "bruno", "Bruno", at(2026, 10, 2, 8, 0), "tempo scaduto", 7, 3);
    const GameRow latest = game(4, "anna", "Anna B.", at(2026, 12, 12, 9, 30), "interrotta", 20, 0);
    const GameRow carla = game(5, "carla", "Carla", at(2025, 6, 1, 9, 0), "non record", 9, 9);
    // This list is in neither game-number nor pupil order: Bruno's game sits between Anna's. Index
    // 3 is Anna's latest game, number 4, which teacherConfirmsAHeldGame changes through that
    // index.
    fake.played = {first, bruno, best, latest, carla};
    // There are nine answers. Eight fall inside the school year, and Carla's answer falls outside
    // it. The first two answers of game 4 are rows 0 and 1 of the answers table when the window
    // opens.
    fake.given = {
        answer(first, 5, -3, 0, "0", "esponente zero", 3100),
        answer(first, 9, 2, 2, "=1+1", "altro", 2500),
        answer(best, 4, -4, 2, "16", "", 1900),
        answer(best, 8, -2, 2, "-4", "segno", 2200),
        answer(bruno, 6, 2, 5, "32", "", 2800),
        answer(latest, 5, -2, 3, "-8", "", 1500),
        answer(latest, 9, 3, 2, "6", "prodotto", 4200),
        answer(latest, 12, -5, 2, "-25", "segno", 2100),
        answer(carla, 3, 6, 2, "36", "", 1700),
    };
}

// This range holds every game except Carla's, which was played in June 2025.
const RegisterRange schoolYear{QDate(2026, 9, 1), QDate(2026, 12, 31)};

} // namespace

// Each test gets a fresh FakeRegister and opens its own window on it. The tests read back what the
// window asked the fake to do through fields such as confirmed, struck, erased and exportRanges.
class TestRegisterWindow : public QObject
{
    Q_OBJECT

private slots:
    // Refilling the fake here undoes whatever a test changed, such as isTeacher, failing, or a
    // game's ending, before the next test runs.
    void init();
    // Destroying the window after each test means no window is left over when init replaces the
    // fake.
    void cleanup();
    void schoolYearStartsOnTheFirstOfSeptember_data();
    void schoolYearStartsOnTheFirstOfSeptember();
    void rangeStartsWithTheSchoolYear();
    void questionIsWrittenAsPupilsWriteIt_data();
    void questionIsWrittenAsPupilsWriteIt();
    void columns_data();
    void columns();
    void tablesShowTheClass_data();
    void tablesShowTheClass();
    void choosingAPupilShowsTheirGames();
    void changingTheRangeReloads();
    void teacherConfirmsAHeldGame();
    void teacherStrikesAGameAfterAsking_data();
    void teacherStrikesAGameAfterAsking();
    void onlyATeacherMayErase_data();
    void onlyATeacherMayErase();
    void erasingAsksFirst_data();
    void erasingAsksFirst();
    void gamesInWords_data();
    void gamesInWords();
    void mistakesInWords_data();
    void mistakesInWords();
    void chartsAreNamedDescribedAndReachable();
    void chartsHoldTheFigures();
    void failuresAreToldAndTheRestShown_data();
    void failuresAreToldAndTheRestShown();
    void exportWritesTheRange();
    void exportThatFailsLeavesNoFile();
    void csvLines_data();
    void csvLines();
    void csvStartsWithMarkAndColumns();

private:
    // Setting both date edits after construction makes the range the fixed school year, so the
    // tables no longer depend on the day the test runs.
    void open();
    QTableWidget *table(const QString &name) const { return window->findChild<QTableWidget *>(name); }
    DescribedChartView *chart(const QString &name) const { return window->findChild<DescribedChartView *>(name); }
    // Returns the first visible message box that is a child of the window, or null if there is
    // none. Hidden boxes are skipped. QTRY_VERIFY(box()) keeps processing events until one
    // appears.
    QMessageBox *box() const;

    FakeRegister fake;
    std::unique_ptr<RegisterWindow> window;
};

void TestRegisterWindow::init()
{
    fake = FakeRegister();
    fillClass(fake);
}

void TestRegisterWindow::cleanup()
{
    window.reset();
}

// A window on this school year's games, whatever day the test runs.
void TestRegisterWindow::open()
{
    window = std::make_unique<RegisterWindow>(fake);
    window->findChild<QDateEdit *>("to")->setDate(schoolYear.to);
    window->findChild<QDateEdit *>("from")->setDate(schoolYear.from);
}

QMessageBox *TestRegisterWindow::box() const
{
    for (QMessageBox *found : window->findChildren<QMessageBox *>()) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

void TestRegisterWindow::schoolYearStartsOnTheFirstOfSeptember_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    // These rows check the edges of the school year. The last day of August still belongs to the
    // year that began the previous September, and the first of January belongs to the one that
    // began four months earlier.
    QTest::newRow("the last day of August") << QDate(2026, 8, 31) << QDate(2025, 9, 1);
    QTest::newRow("the first of September") << QDate(2026, 9, 1) << QDate(2026, 9, 1);
    QTest::newRow("December") << QDate(2026, 12, 13) << QDate(2026, 9, 1);
    QTest::newRow("the first of January") << QDate(2027, 1, 1) << QDate(2026, 9, 1);
}

void TestRegisterWindow::schoolYearStartsOnTheFirstOfSeptember()
{
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QCOMPARE(schoolYearStart(today), start);
}

void TestRegisterWindow::rangeStartsWithTheSchoolYear()
{
    // Today's date is read both before and after the window is built. The expected end of the
    // range is then whichever day the window saw, even if midnight passed in between.
    const QDate before = QDate::currentDate();
    window = std::make_unique<RegisterWindow>(fake);
    const QDate after = QDate::currentDate();
    // Run at midnight, either day is today.
    QVERIFY(window->range().to == before || window->range().to == after);
    // The default start of the range is derived from its end, not read from the clock a second
    // time.
    QCOMPARE(window->range().from, schoolYearStart(window->range().to));
    auto *from = window->findChild<QDateEdit *>("from");
    QCOMPARE(from->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    QVERIFY(from->calendarPopup());
    QCOMPARE(from->accessibleName(), QStringLiteral("Dal giorno"));
    QCOMPARE(window->findChild<QDateEdit *>("to")->accessibleName(), QStringLiteral("Al giorno"));
}

void TestRegisterWindow::questionIsWrittenAsPupilsWriteIt_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("written");
    // A negative base is written in brackets and a positive one is not; -12 is the case named "the
    // lowest base".
    QTest::newRow("negative base") << -2 << 3 << "(-2)^3";
    QTest::newRow("the lowest base") << -12 << 0 << "(-12)^0";
    QTest::newRow("positive base") << 5 << 2 << "5^2";
    QTest::newRow("two digits") << 12 << 1 << "12^1";
}

void TestRegisterWindow::questionIsWrittenAsPupilsWriteIt()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(QString, written);
    QCOMPARE(questionText(base, exponent), written);
}

void TestRegisterWindow::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("pupils") << "pupils" << QStringList{"Account", "Nomi", "Partite", "Migliore", "Ultima partita"};
    QTest::newRow("games") << "games"
                           << QStringList{"Numero", "Inizio", "Fine", "Come è finita", "Esatte", "Sbagliate"};
    QTest::newRow("answers") << "answers"
                             << QStringList{"Ora", "Domanda", "Risposta", "Esito", "Errore", "Millisecondi"};
}

void TestRegisterWindow::columns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, headers);
    open();
    QTableWidget *shown = this->table(table);
    QStringList seen;
    for (int column = 0; column < shown->columnCount(); ++column)
        seen.append(shown->horizontalHeaderItem(column)->text());
    QCOMPARE(seen, headers);
    // Each table must have an accessible name. Tab key navigation must be off so that Tab moves
    // the focus out of the table instead of stepping through its cells.
    QVERIFY(!shown->accessibleName().isEmpty());
    QVERIFY(!shown->tabKeyNavigation());
}

// With nothing chosen, the first pupil and their latest game are shown.
void TestRegisterWindow::tablesShowTheClass_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    // Anna's row lists her names with the most used first, "Anna" twice before "Anna B." once. Her
    // best is 25, from game 2. Her last game is game 4, at 12/12/2026 09:30.
    QTest::newRow("Anna, names most used first") << "pupils" << 0
        << QStringList{"anna", "Anna, Anna B.", "3", "25", "12/12/2026 09:30"};
    QTest::newRow("Bruno") << "pupils" << 1 << QStringList{"bruno", "Bruno", "1", "7", "02/10/2026 08:00"};
    QTest::newRow("Anna's first game") << "games" << 0
        << QStringList{"1", "01/10/2026 10:00", "01/10/2026 10:15", "non record", "3", "2"};
    // Row 2 of Anna's games is game 4, so her games appear as 1, 2, 4. The end cell is empty
    // because that game was interrupted.
    QTest::newRow("a game with no end") << "games" << 2
        << QStringList{"4", "12/12/2026 09:30", "", "interrotta", "20", "0"};
    // The answers shown belong to Anna's latest game. Their times are written as hours, minutes
    // and seconds: 09:30 plus 5 seconds gives 09:30:05.
    QTest::newRow("a negative base") << "answers" << 0
        << QStringList{"09:30:05", "(-2)^3", "-8", "esatta", "", "1500"};
    QTest::newRow("a mistake") << "answers" << 1
        << QStringList{"09:30:09", "3^2", "6", "sbagliata", "prodotto", "4200"};
}

void TestRegisterWindow::tablesShowTheClass()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    open();
    QTableWidget *shown = this->table(table);
    QStringList seen;
    for (int column = 0; column < shown->columnCount(); ++column)
        seen.append(shown->item(row, column)->text());
    QCOMPARE(seen, cells);
}

void TestRegisterWindow::choosingAPupilShowsTheirGames()
{
    open();
    // Only two pupils are listed because Carla's only game is outside the range.
    QCOMPARE(table("pupils")->rowCount(), 2); // Carla played the year before
    QCOMPARE(table("games")->rowCount(), 3);
    // Choosing Bruno, in row 1, narrows the games to his single game 3. The answers table then
    // shows its answer 2^5, and both tables' accessible names follow the choice.
    table("pupils")->selectRow(1);
    QCOMPARE(table("games")->rowCount(), 1);
    QCOMPARE(table("games")->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(table("games")->accessibleName(), QStringLiteral("Partite di bruno"));
    QCOMPARE(table("answers")->item(0, 1)->text(), QStringLiteral("2^5"));
    QCOMPARE(table("answers")->accessibleName(), QStringLiteral("Risposte della partita 3"));
    // Another range keeps the pupil chosen.
    window->findChild<QDateEdit *>("from")->setDate(QDate(2026, 9, 15));
    QCOMPARE(table("pupils")->selectedItems().value(0)->text(), QStringLiteral("bruno"));
    QCOMPARE(table("games")->accessibleName(), QStringLiteral("Partite di bruno"));
}

void TestRegisterWindow::changingTheRangeReloads()
{
    open();
    // A start of 2 October drops only Anna's game of 1 October, so her count becomes 2. Bruno's
    // game at 08:00 on the same day is kept, so the range is compared by day.
    window->findChild<QDateEdit *>("from")->setDate(QDate(2026, 10, 2));
    QCOMPARE(table("pupils")->rowCount(), 2);
    QCOMPARE(table("pupils")->item(0, 2)->text(), QStringLiteral("2"));
    // An end of 31 October also drops Anna's games of 5 November and 12 December, which leaves
    // only Bruno.
    window->findChild<QDateEdit *>("to")->setDate(QDate(2026, 10, 31));
    QCOMPARE(table("pupils")->rowCount(), 1);
    QCOMPARE(table("pupils")->item(0, 0)->text(), QStringLiteral("bruno"));
}

void TestRegisterWindow::onlyATeacherMayErase_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::newRow("a teacher") << true;
    QTest::newRow("a pupil") << false;
}

void TestRegisterWindow::onlyATeacherMayErase()
{
    QFETCH(bool, teacher);
    // As a pupil, Anna sees only her own row and has no erase, confirm or strike buttons. Export
    // is offered either way.
    fake.isTeacher = teacher;
    fake.who = teacher ? "prof" : "anna";
    open();
    QCOMPARE(window->findChild<QPushButton *>("erase") != nullptr, teacher);
    QCOMPARE(window->findChild<QPushButton *>("confirm") != nullptr, teacher);
    QCOMPARE(window->findChild<QPushButton *>("strike") != nullptr, teacher);
    QCOMPARE(table("pupils")->rowCount(), teacher ? 2 : 1);
    QVERIFY(window->findChild<QPushButton *>("export"));
}

// Anna's latest game, chosen when the window opens, was held for its pace:
// only such a game may be confirmed, and once confirmed it is a record.
void TestRegisterWindow::teacherConfirmsAHeldGame()
{
    // Index 3 of the played list is game 4. The window selects that game when it opens, so the
    // confirm button acts on it.
    fake.played[3].ending = QStringLiteral("da confermare");
    open();
    auto *confirm = window->findChild<QPushButton *>("confirm");
    QVERIFY(confirm->isEnabled());
    confirm->click();
    QCOMPARE(fake.confirmed, QList<qint64>{4});
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Partita 4 confermata: ora ha il record."));
    // Game 4 is the last row of Anna's games. After the confirm, its ending reads "record" and the
    // confirm button turns off.
    QCOMPARE(table("games")->item(table("games")->rowCount() - 1, 3)->text(), QStringLiteral("record"));
    QVERIFY(!confirm->isEnabled());
    // A game that was not held cannot be confirmed.
    table("games")->selectRow(0);
    QVERIFY(!confirm->isEnabled());
    QVERIFY(window->findChild<QPushButton *>("strike")->isEnabled());
}

void TestRegisterWindow::teacherStrikesAGameAfterAsking_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<qint64>>("struck");
    // The button texts carry the ampersand of their keyboard mnemonic. The "yes" row expects game
    // 4, which is selected by default, to reach fake.struck.
    QTest::newRow("yes") << "&Sì" << QList<qint64>{4};
    QTest::newRow("no") << "&No" << QList<qint64>{};
}

void TestRegisterWindow::teacherStrikesAGameAfterAsking()
{
    QFETCH(QString, button);
    QFETCH(QList<qint64>, struck);
    open();
    // The window is shown so that the box it opens can become visible, which box() requires.
    window->show();
    auto *strike = window->findChild<QPushButton *>("strike");
    strike->click();
    QTRY_VERIFY(box());
    QMessageBox *question = box();
    QVERIFY(question->text().contains(QStringLiteral("partita 4")));
    // "No" is the default button, so pressing Enter does not strike the game.
    QCOMPARE(question->defaultButton()->text(), QStringLiteral("&No"));
    for (QAbstractButton *choice : question->buttons()) {
        if (choice->text() == button)
            choice->click();
    }
    QCOMPARE(fake.struck, struck);
    // A struck game stays struck.
    QCOMPARE(strike->isEnabled(), struck.isEmpty());
}

void TestRegisterWindow::erasingAsksFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("erased");
    QTest::addColumn<int>("pupilsLeft");
    // The pupil selected by default is Anna. "Sì" erases her and leaves Bruno, and "No" leaves
    // both pupils.
    QTest::newRow("yes") << "&Sì" << QStringList{"anna"} << 1;
    QTest::newRow("no") << "&No" << QStringList{} << 2;
}

void TestRegisterWindow::erasingAsksFirst()
{
    QFETCH(QString, button);
    QFETCH(QStringList, erased);
    QFETCH(int, pupilsLeft);
    open();
    window->show();
    window->findChild<QPushButton *>("erase")->click();
    QTRY_VERIFY(box());
    QMessageBox *question = box();
    QVERIFY(question->text().contains(QStringLiteral("anna")));
    QVERIFY(question->text().contains(QStringLiteral("per sempre")));
    QCOMPARE(question->defaultButton()->text(), QStringLiteral("&No"));
    // The chosen button is cast to QPushButton. If no button has the expected text, answer stays
    // null and the QVERIFY that follows fails.
    QPushButton *answer = nullptr;
    for (QAbstractButton *choice : question->buttons()) {
        if (choice->text() == button)
            answer = qobject_cast<QPushButton *>(choice);
    }
    QVERIFY(answer);
    answer->click();
    QCOMPARE(fake.erased, erased);
    QCOMPARE(table("pupils")->rowCount(), pupilsLeft);
}

void TestRegisterWindow::gamesInWords_data()
{
    QTest::addColumn<QList<GameRow>>("games");
    QTest::addColumn<QString>("words");
    const GameRow first = game(1, "anna", "Anna", at(2026, 10, 1, 10, 0), "non record", 3, 2);
    const GameRow best = game(2, "anna", "Anna", at(2026, 11, 5, 11, 0), "record", 25, 1);
    const GameRow last = game(4, "anna", "Anna", at(2026, 12, 12, 9, 30), "interrotta", 20, 0);
    QTest::newRow("none") << QList<GameRow>{} << "Nessuna partita.";
    // A single game is described with "il" and one date, and with no range of scores.
    QTest::newRow("one") << QList<GameRow>{best} << "1 partita, il 05/11/2026: risposte esatte 25.";
    // The first and last dates and the "nell'ultima" count are taken from the last element of the
    // list, not from the latest date. That is why "the best last" ends on 05/11/2026 with 25, even
    // though game 4 is later.
    QTest::newRow("three") << QList<GameRow>{first, best, last}
                           << "3 partite dal 01/10/2026 al 12/12/2026: risposte esatte da 3 a 25, nell'ultima 20.";
    QTest::newRow("the best last") << QList<GameRow>{first, last, best}
                                   << "3 partite dal 01/10/2026 al 05/11/2026: risposte esatte da 3 a 25, nell'ultima 25.";
    // When the lowest and highest counts are equal, the text says "sempre" instead of "da ... a".
    QTest::newRow("all alike") << QList<GameRow>{last, last}
                               << "2 partite dal 12/12/2026 al 12/12/2026: risposte esatte sempre 20, nell'ultima 20.";
}

void TestRegisterWindow::gamesInWords()
{
    QFETCH(QList<GameRow>, games);
    QFETCH(QString, words);
    QCOMPARE(describeGames(games), words);
}

void TestRegisterWindow::mistakesInWords_data()
{
    QTest::addColumn<QList<MistakeCount>>("mistakes");
    QTest::addColumn<QString>("words");
    QTest::newRow("none at all") << QList<MistakeCount>{} << "nessun errore.";
    // An empty list and a list of zeros both read "nessun errore.". Otherwise every kind is listed
    // in the given order, zeros included.
    QTest::newRow("every kind at zero") << QList<MistakeCount>{{"segno", 0}, {"prodotto", 0}} << "nessun errore.";
    QTest::newRow("most first, as given") << QList<MistakeCount>{{"segno", 5}, {"prodotto", 3}, {"scambio", 0}}
                                          << "segno 5, prodotto 3, scambio 0.";
    QTest::newRow("one") << QList<MistakeCount>{{"esponente zero", 1}} << "esponente zero 1.";
}

void TestRegisterWindow::mistakesInWords()
{
    QFETCH(QList<MistakeCount>, mistakes);
    QFETCH(QString, words);
    QCOMPARE(describeMistakes(mistakes), words);
}

// A screen reader finds each chart by its title, reads its figures from
// the description, and Tab stops on it.
void TestRegisterWindow::chartsAreNamedDescribedAndReachable()
{
    open();
    // The mistakes chart lists all six kinds, with Anna's counts and zeros for the kinds she never
    // made. The games chart reads the same words as describeGames gives for her three games.
    const struct { const char *name; QString title; QString words; } charts[] = {
        {"gamesChart", "Risposte esatte per partita",
         "3 partite dal 01/10/2026 al 12/12/2026: risposte esatte da 3 a 25, nell'ultima 20."},
        {"mistakesChart", "Errori per tipo",
         "segno 2, prodotto 1, esponente zero 1, altro 1, esponente di uno 0, scambio 0."},
    };
    for (const auto &expected : charts) {
        DescribedChartView *view = chart(expected.name);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(reader->text(QAccessible::Name), expected.title);
        QCOMPARE(reader->text(QAccessible::Description), expected.words);
        QCOMPARE(view->chart()->title(), expected.title);
        // Strong focus lets Tab stop on the chart, so a screen reader can reach it.
        QCOMPARE(view->focusPolicy(), Qt::StrongFocus);
    }
    // Choosing Bruno changes the games chart's description to his single game.
    table("pupils")->selectRow(1);
    QCOMPARE(chart("gamesChart")->accessibleDescription(), QStringLiteral("1 partita, il 02/10/2026: risposte esatte 7."));
}

void TestRegisterWindow::chartsHoldTheFigures()
{
    open();
    // The line has one point per game of the chosen pupil, three for Anna. The last point is game
    // 4, with 20 right answers.
    auto *line = qobject_cast<QLineSeries *>(chart("gamesChart")->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->count(), 3);
    QVERIFY(line->pointsVisible());
    QCOMPARE(line->at(2).y(), 20.0);
    auto *bars = qobject_cast<QHorizontalBarSeries *>(chart("mistakesChart")->chart()->series().value(0));
    QVERIFY(bars);
    // The category axis is expected as the second axis attached to the bars; value(1) returns null
    // if it is missing, and QVERIFY then fails.
    auto *kinds = qobject_cast<QBarCategoryAxis *>(bars->attachedAxes().value(1));
    QVERIFY(kinds);
    // Drawn from the bottom up: the most frequent kind on top.
    QCOMPARE(kinds->categories().last(), QStringLiteral("segno"));
    // The last category is the top bar of the horizontal chart, so its value is segno's count of
    // 2.
    QCOMPARE(bars->barSets().first()->at(int(kinds->categories().size()) - 1), 2.0);
}

void TestRegisterWindow::failuresAreToldAndTheRestShown_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("told");
    // The rows column gives the expected row counts of the pupils, games and answers tables after
    // one source fails. A failure empties only the table that depends on it; for example, failing
    // answers still shows 2 pupils and 3 games.
    QTest::addColumn<QList<int>>("rows"); // pupils, games, answers
    QTest::newRow("the pupils") << "pupils" << "Gli alunni del registro non si possono leggere." << QList<int>{0, 0, 0};
    QTest::newRow("the games") << "games" << "Le partite di anna non si possono leggere." << QList<int>{2, 0, 0};
    QTest::newRow("the mistakes") << "mistakes" << "Gli errori di anna non si possono leggere." << QList<int>{2, 3, 3};
    QTest::newRow("the answers") << "answers" << "Le risposte della partita 4 non si possono leggere."
                                 << QList<int>{2, 3, 0};
    // When the register cannot say whether the caller is a teacher, every table is still filled.
    // Only the teacher buttons are left out, as checked below.
    QTest::newRow("who asks") << "teacher" << "Il registro non dice se sei un insegnante." << QList<int>{2, 3, 3};
}

void TestRegisterWindow::failuresAreToldAndTheRestShown()
{
    QFETCH(QString, failing);
    QFETCH(QString, told);
    QFETCH(QList<int>, rows);
    fake.failing = {failing};
    open();
    window->show();
    QTRY_VERIFY(box());
    QCOMPARE(box()->icon(), QMessageBox::Warning);
    // The warning joins the window's sentence and the fake's reason with a line break.
    QCOMPARE(box()->text(), told + "\n" + fake.reason);
    QCOMPARE((QList<int>{table("pupils")->rowCount(), table("games")->rowCount(), table("answers")->rowCount()}), rows);
    // Not knowing who asks, the window offers nothing a pupil may not do.
    if (failing == QLatin1String("teacher"))
        QVERIFY(!window->findChild<QPushButton *>("erase"));
}

void TestRegisterWindow::exportWritesTheRange()
{
    QTemporaryDir dir;
    open();
    const QString path = dir.filePath("registro-vortalmo.csv");
    QVERIFY(window->exportTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The columns, eight answers of this school year (not Carla's), and
    // nothing after the last line end.
    QCOMPARE(lines.size(), 10);
    // The file begins with the UTF-8 byte order mark, followed by semicolon-separated columns.
    QVERIFY(lines.first().startsWith("\xEF\xBB\xBF" "Data e ora;"));
    // This is Anna's game 1, answered 5 seconds after 10:00 on (-3)^0 with "0", so the mistake is
    // "esponente zero".
    QCOMPARE(lines[1], QByteArray("01/10/2026 10:00:05;anna;Anna;1;-3;0;0;sbagliata;esponente zero;3100\r"));
    QCOMPARE(lines.last(), QByteArray());
    // Exactly one export request is made, and it carries the window's current range.
    QCOMPARE(fake.exportRanges.size(), 1);
    QCOMPARE(fake.exportRanges.first().from, schoolYear.from);
    QCOMPARE(fake.exportRanges.first().to, schoolYear.to);
}

void TestRegisterWindow::exportThatFailsLeavesNoFile()
{
    QTemporaryDir dir;
    fake.failing = {"export"};
    open();
    window->show();
    const QString path = dir.filePath("registro-vortalmo.csv");
    // A failed export returns false, leaves no file at the path, and warns in a box.
    QVERIFY(!window->exportTo(path));
    QVERIFY(!QFile::exists(path));
    QTRY_VERIFY(box());
    QVERIFY(box()->text().startsWith(QStringLiteral("Il registro non si può esportare.")));
}

void TestRegisterWindow::csvLines_data()
{
    QTest::addColumn<AnswerRow>("row");
    QTest::addColumn<QByteArray>("line");
    // PLAIN is a right answer. TYPED makes a wrong "altro" answer from a given text, and NAMED
    // changes only the name. HEAD, REST and TAIL hold the fixed parts of the line around the field
    // under test.
    const AnswerRow plain{7, at(2026, 10, 1, 10, 0, 5), "anna", "Anna", -2, 3, "-8", "esatta", "", 1500};
    const QByteArray tail = ";sbagliata;altro;1500\r\n";
    auto typed = [&](const QString &text) {
        AnswerRow row = plain;
        row.typed = text;
        row.verdict = "sbagliata";
        row.mistake = "altro";
        return row;
    };
    auto named = [&](const QString &name) {
        AnswerRow row = plain;
        row.name = name;
        return row;
    };
    const QByteArray head = "01/10/2026 10:00:05;anna;";
    const QByteArray rest = ";7;-2;3;-8;esatta;;1500\r\n";
    QTest::newRow("negative numbers stay numbers") << plain << head + "Anna" + rest;
    // A typed text starting with =, +, - or @ gets a leading apostrophe unless it is a signed
    // number. For example, "+16" stays as it is while "-1+1" becomes "'-1+1".
    QTest::newRow("a typed formula") << typed("=1+1") << head + "Anna;7;-2;3;'=1+1" + tail;
    QTest::newRow("a typed plus formula") << typed("+A1") << head + "Anna;7;-2;3;'+A1" + tail;
    QTest::newRow("a typed minus formula") << typed("-1+1") << head + "Anna;7;-2;3;'-1+1" + tail;
    QTest::newRow("a typed at") << typed("@SUM(A1)") << head + "Anna;7;-2;3;'@SUM(A1)" + tail;
    QTest::newRow("a signed number") << typed("+16") << head + "Anna;7;-2;3;+16" + tail;
    QTest::newRow("nothing typed") << typed("") << head + "Anna;7;-2;3;" + tail;
    // A trailing blank gets the field quoted but no apostrophe, since "-8" is a number.
    QTest::newRow("a number with a blank") << typed("-8 ") << head + "Anna;7;-2;3;\"-8 \"" + tail;
    // A formula behind a blank still gets the apostrophe. Behind a tab, the field is also quoted,
    // with the apostrophe inside the quotes.
    QTest::newRow("a formula behind a blank") << typed(" =1+1") << head + "Anna;7;-2;3;' =1+1" + tail;
    QTest::newRow("a formula behind a tab") << typed("\t=1") << head + "Anna;7;-2;3;\"'\t=1\"" + tail;
    // A field holding a semicolon, a comma, a quote, a leading or trailing blank, or a line end is
    // quoted, and any quotes inside it are doubled.
    QTest::newRow("the separator") << named("Rossi; Anna") << head + "\"Rossi; Anna\"" + rest;
    QTest::newRow("a comma") << named("Rossi, Anna") << head + "\"Rossi, Anna\"" + rest;
    QTest::newRow("quotes doubled") << named("Anna \"la rossa\"") << head + "\"Anna \"\"la rossa\"\"\"" + rest;
    QTest::newRow("a formula with quotes") << named("=HYPERLINK(\"x\")") << head + "\"'=HYPERLINK(\"\"x\"\")\"" + rest;
    QTest::newRow("a leading blank") << named(" Anna") << head + "\" Anna\"" + rest;
    QTest::newRow("a trailing blank") << named("Anna ") << head + "\"Anna \"" + rest;
    QTest::newRow("a line end") << named("Anna\r\nB") << head + "\"Anna\r\nB\"" + rest;
    QTest::newRow("accents in UTF-8") << named("Niccolò") << head + "Niccol\xC3\xB2" + rest;
}

void TestRegisterWindow::csvLines()
{
    QFETCH(AnswerRow, row);
    QFETCH(QByteArray, line);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Passing false writes only the rows, with no mark and no header line.
    writeCsv(out, {row}, false);
    QCOMPARE(out.data(), line);
}

void TestRegisterWindow::csvStartsWithMarkAndColumns()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Passing true with no rows writes only the byte order mark and the header line of ten
    // columns.
    writeCsv(out, {}, true);
    QCOMPARE(out.data(), QByteArray("\xEF\xBB\xBF"
                                    "Data e ora;Account;Nome;Partita;Base;Esponente;Risposta;Esito;Errore;Millisecondi\r\n"));
}

// QTEST_MAIN is used rather than the GUI-less form because the window and its message boxes are
// widgets and need an application object.
QTEST_MAIN(TestRegisterWindow)
#include "tst_registerwindow.moc"
