// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fakes.h"

#include <QTest>

namespace {

// The keys under which the fake referee keeps the record's score and its holder's name.
const QString scorePath = QStringLiteral("/var/games/vortalmo/dasmino.txt");
const QString holderPath = QStringLiteral("/var/games/vortalmo/ndasmino.txt");
// The box shown after a record is stored.
const QString stored = QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"");

// A game started by the named player over the given record files.
void start(Game &game, const QString &name, const QByteArray &score, const QByteArray &holder)
{
    // The files are filled before loading, because the window reads the record when it loads.
    game.referee.files.insert(scorePath, score);
    game.referee.files.insert(holderPath, holder);
    game.load(name);
    // Clearing the boxes makes index 0 the first box of the action under test.
    game.services.boxes.clear();
}

// Answers COUNT questions right, then forgets the boxes that came with them.
void reach(Game &game, int count)
{
    game.answerRight(count);
    game.services.boxes.clear();
}

// Yes and No, the question icon, No the default button.
bool isConfirmation(const MessageBox &box)
{
    // No is the default, so an Enter pressed too fast keeps the game going.
    return box.buttons == Buttons::YesNo && box.icon == BoxIcon::Question && box.defaultButton == DefaultButton::Second;
}

} // namespace

class TestEnding : public QObject
{
    Q_OBJECT

private slots:
    void exitStoresOnlyABetterScore_data();
    void exitStoresOnlyABetterScore();
    void answeringNoChangesNothing_data();
    void answeringNoChangesNothing();
    void newGameStoresAndReplacesTheWindow();
    void timeOutSaysGoodbyeThenStores();
    void recordSetMeanwhileIsNotOverwritten();
    void failedSaveKeepsTheOldRecord();
    void heldScoreIsToldAndNotStored();
    void runtimeErrorEndsWithoutStoring();
    void storesTheRefereesCountNotTheCaption();
    void withoutARefereeTheGameEndsStoringNothing_data();
    void withoutARefereeTheGameEndsStoringNothing();
};

void TestEnding::exitStoresOnlyABetterScore_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("beaten");
    QTest::addColumn<QByteArray>("holderBytes");
    // An empty record counts as 0, and only a strictly greater score beats it: 0 against nothing,
    // or 12 against 12, stores nothing.
    QTest::newRow("first game, 0 is no record") << QByteArray() << "0" << "Anna" << false << QByteArray();
    QTest::newRow("first game, 1 beats it") << QByteArray() << "1" << "Anna" << true << QByteArray("Anna\r\n");
    QTest::newRow("equal is not beaten") << QByteArray("12\r\n") << "12" << "Anna" << false << QByteArray();
    QTest::newRow("one more beats it") << QByteArray("12\r\n") << "13" << "Anna" << true << QByteArray("Anna\r\n");
    // The holder is stored in an 8-bit encoding, not UTF-8, as the expected bytes show.
    QTest::newRow("accented name") << QByteArray("3\r\n") << "12" << QString::fromUtf8("Niccolò") << true
                                   << QByteArray("Niccol\xF2\r\n");
    // An empty name stores just the line end.
    QTest::newRow("empty name") << QByteArray("3\r\n") << "4" << QString() << true << QByteArray("\r\n");
    // A record too large to reach, such as 1E400, is never beaten, even by 30.
    QTest::newRow("huge hand-edited record is never beaten") << QByteArray("1E400\r\n") << "30" << "Anna" << false
                                                             << QByteArray();
    // A record that is not a number counts as 0, so a score of 1 beats it.
    QTest::newRow("hand-edited record counts 0") << QByteArray("tanti\r\n") << "1" << "Anna" << true
                                                 << QByteArray("Anna\r\n");
}

void TestEnding::exitStoresOnlyABetterScore()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, score);
    QFETCH(QString, name);
    QFETCH(bool, beaten);
    QFETCH(QByteArray, holderBytes);
    Game game;
    // The files store whatever they are asked to: the engine's guard alone
    // decides.
    game.referee.guarded = false;
    start(game, name, record, "Bruno\r\n");
    // The score is reached by answering that many questions right.
    reach(game, score.toInt());
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);

    QCOMPARE(game.services.boxes[0].prompt, QStringLiteral("Vuoi veramente lasciarmi  ?"));
    QVERIFY(isConfirmation(game.services.boxes[0]));
    QCOMPARE(game.services.boxes[0].title, QStringLiteral("Uscire dal programma"));
    QCOMPARE(game.services.ends, 1);
    QVERIFY(game.tavola.hasEnded());
    // When beaten, the confirmation is followed by the stored notice, and the score is written
    // with a CR LF ending; otherwise no save is even attempted and both files keep their old
    // bytes.
    if (beaten) {
        QCOMPARE(game.services.prompts(), (QStringList{game.services.boxes[0].prompt, stored}));
        QCOMPARE(game.referee.files.value(scorePath), score.toLatin1() + "\r\n");
        QCOMPARE(game.referee.files.value(holderPath), holderBytes);
        QCOMPARE(game.referee.saves, 1);
    } else {
        QCOMPARE(game.referee.saveCalls, 0);
        QCOMPARE(game.services.boxes.size(), 1);
        QCOMPARE(game.referee.files.value(scorePath), record);
        QCOMPARE(game.referee.files.value(holderPath), QByteArray("Bruno\r\n"));
    }
}

void TestEnding::answeringNoChangesNothing_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("title");
    QTest::newRow("exit") << int(Tavola::Event::ExitClick) << "Vuoi veramente lasciarmi  ?" << "Uscire dal programma";
    QTest::newRow("new game") << int(Tavola::Event::NewGameClick) << "INIZIAMO UNA NUOVA GARA  ?"
                              << "INIZIARE NUOVA GARA";
}

void TestEnding::answeringNoChangesNothing()
{
    QFETCH(int, event);
    QFETCH(QString, question);
    QFETCH(QString, title);
    Game game;
    start(game, QStringLiteral("Anna"), "2\r\n", "Bruno\r\n");
    // One tick before the question and one after it: 00:14:58 shows that answering No left the
    // clock running.
    game.tavola.raise(Tavola::Event::Tick);
    reach(game, 9);
    game.services.answers.enqueue(Answer::No);
    game.tavola.raise(Tavola::Event(event));
    QCOMPARE(game.services.boxes.size(), 1);
    QCOMPARE(game.services.boxes[0].prompt, question);
    QVERIFY(isConfirmation(game.services.boxes[0]));
    QCOMPARE(game.services.boxes[0].title, title);
    QCOMPARE(game.referee.saves, 0);
    QCOMPARE(game.services.ends, 0);
    QCOMPARE(game.services.newTavolas, 0);
    QVERIFY(!game.controls.unloaded);
    QVERIFY(game.controls.timerEnabled);
    game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:14:58"));
}

void TestEnding::newGameStoresAndReplacesTheWindow()
{
    Game game;
    start(game, QStringLiteral("Anna"), "2\r\n", "Bruno\r\n");
    reach(game, 3);
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::NewGameClick);
    // A new game stores the record, unloads the old window and asks for a fresh one, without
    // ending the program.
    QCOMPARE(game.services.prompts().last(), stored);
    QCOMPARE(game.referee.files.value(scorePath), QByteArray("3\r\n"));
    QCOMPARE(game.services.ends, 0);
    QVERIFY(game.controls.unloaded);
    QCOMPARE(game.services.newTavolas, 1);
    // The old window takes no more events.
    game.tavola.raise(Tavola::Event::Tick);
    // The label still reads 00:15:00, as it did before the unload.
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:15:00"));

    // The fresh window shows the record stored a moment before.
    Game next;
    // The fresh game gets the files the old one wrote, so it loads the record just stored.
    next.referee.files = game.referee.files;
    next.load(QStringLiteral("Carla"));
    // The record labels show the file's text as it is, CR LF included.
    QCOMPARE(next.caption(LabelName::lblpunti), QStringLiteral("3\r\n"));
    QCOMPARE(next.caption(LabelName::lblnome), QStringLiteral("Anna\r\n"));
    QCOMPARE(next.caption(LabelName::lblScore), QStringLiteral("0"));
}

void TestEnding::timeOutSaysGoodbyeThenStores()
{
    Game game;
    start(game, QStringLiteral("Anna"), "", "");
    reach(game, 7);
    // 900 ticks run the clock down; the 901st ends the game.
    for (int i = 0; i < 901; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.services.prompts(), (QStringList{QStringLiteral("Ciao a presto. Ore 0"), stored}));
    QCOMPARE(game.services.boxes[0].title, QStringLiteral("Data 13/12/2026"));
    // The stored notice has a null title, so the runtime shows it under the application title.
    QVERIFY(game.services.boxes[1].title.isNull());
    QCOMPARE(game.referee.files.value(scorePath), QByteArray("7\r\n"));
    QCOMPARE(game.services.ends, 1);
}

void TestEnding::recordSetMeanwhileIsNotOverwritten()
{
    Game game;
    start(game, QStringLiteral("Anna"), "5\r\n", "Bruno\r\n");
    // Another player stores 20 while this game runs.
    game.referee.files.insert(scorePath, "20\r\n");
    game.referee.files.insert(holderPath, "Carla\r\n");
    reach(game, 10);
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);
    QCOMPARE(game.referee.files.value(scorePath), QByteArray("20\r\n"));
    QCOMPARE(game.referee.files.value(holderPath), QByteArray("Carla\r\n"));
    QVERIFY(!game.services.prompts().contains(stored));
    QCOMPARE(game.services.ends, 1);
}

// The referee held the score for a teacher: the pupil is told why, with
// no praise, and the record stays.
void TestEnding::heldScoreIsToldAndNotStored()
{
    Game game;
    start(game, QStringLiteral("Anna"), "5\r\n", "Bruno\r\n");
    reach(game, 10);
    // A held save keeps the old record and adds an explanation box instead of the stored notice.
    game.referee.holdSaves = true;
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);
    QCOMPARE(game.referee.files.value(scorePath), QByteArray("5\r\n"));
    QVERIFY(!game.services.prompts().contains(stored));
    QCOMPARE(game.services.boxes.size(), 2);
    QVERIFY(game.services.boxes[1].prompt.contains(QStringLiteral("quando un insegnante lo avrà confermato")));
    QCOMPARE(game.services.ends, 1);
}

void TestEnding::failedSaveKeepsTheOldRecord()
{
    Game game;
    start(game, QStringLiteral("Anna"), "5\r\n", "Bruno\r\n");
    reach(game, 10);
    // A save that fails leaves the old record, and the error box names the score file's path.
    game.referee.failing = true;
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);
    QCOMPARE(game.services.boxes.size(), 2);
    QVERIFY(game.services.boxes[1].prompt.startsWith(QStringLiteral("Non riesco a registrare il record")));
    QVERIFY(game.services.boxes[1].prompt.contains(scorePath));
    QCOMPARE(game.referee.files.value(scorePath), QByteArray("5\r\n"));
    QCOMPARE(game.services.ends, 1);
}

void TestEnding::runtimeErrorEndsWithoutStoring()
{
    Game game;
    start(game, QStringLiteral("Anna"), "", "");
    // A referee that counts 32767 right answers: the total cannot grow past
    // them, and nothing a game of the rules could reach.
    reach(game, 5);
    // The referee's counts are set to 32767 right and 1 wrong just before judging, so the judged
    // answer ends the game with a run-time error box and nothing stored.
    game.referee.reportedCounts = {32767, 1};
    game.pose(2, 3);
    game.typeAnswer(QStringLiteral("7"));
    QCOMPARE(game.services.boxes.size(), 1);
    QVERIFY(game.services.boxes[0].prompt.startsWith(QStringLiteral("Errore di run-time '6'")));
    QCOMPARE(game.services.ends, 1);
    QCOMPARE(game.referee.saves, 0);
    QCOMPARE(game.referee.files.value(scorePath), QByteArray());
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);
    // After that end, an exit click opens no further box.
    QCOMPARE(game.services.boxes.size(), 1);
}

// The score on screen is the game's; what is stored is what the referee
// counted.
void TestEnding::storesTheRefereesCountNotTheCaption()
{
    Game game;
    start(game, QStringLiteral("Anna"), "1\r\n", "Bruno\r\n");
    reach(game, 2);
    // The on-screen score is changed by hand; the file still gets the referee's 2, and Anna as
    // holder.
    game.controls.captions[LabelName::lblScore] = QStringLiteral("32767");
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);
    QCOMPARE(game.referee.files.value(scorePath), QByteArray("2\r\n"));
    QCOMPARE(game.referee.files.value(holderPath), QByteArray("Anna\r\n"));
}

void TestEnding::withoutARefereeTheGameEndsStoringNothing_data()
{
    QTest::addColumn<bool>("answering");
    QTest::addColumn<QString>("message");
    // The referee is lost either when Next asks for a question or when an answer is judged; each
    // row gives the warning shown then.
    QTest::newRow("asking a question") << false << "Non posso fare domande senza l'arbitro del gioco.\n\narbitro: non risponde";
    QTest::newRow("judging an answer") << true
                                       << "Non posso giudicare la risposta senza l'arbitro del gioco.\n\narbitro: non risponde";
}

void TestEnding::withoutARefereeTheGameEndsStoringNothing()
{
    QFETCH(bool, answering);
    QFETCH(QString, message);
    Game game;
    start(game, QStringLiteral("Anna"), "", "");
    reach(game, 3);
    if (answering)
        game.pose(2, 3);
    // The referee goes away after the question was posed, so only the judging needs it.
    game.referee.gone = true;
    if (answering)
        game.typeAnswer(QStringLiteral("8"));
    else
        game.tavola.raise(Tavola::Event::NextClick);
    // The warning is the only box: no goodbye, no stored notice and no save.
    QCOMPARE(game.services.prompts(), QStringList{message});
    QCOMPARE(game.services.boxes[0].icon, BoxIcon::Warning);
    QCOMPARE(game.services.ends, 1);
    QCOMPARE(game.referee.saves, 0);
}

QTEST_APPLESS_MAIN(TestEnding)
#include "tst_ending.moc"
