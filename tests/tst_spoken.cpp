// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What a screen reader finds when the keyboard moves, and what it is told to
// say: the question, the verdict with the counters, the time left, the
// record, and the spoken forms of the boxes.
#include "fakes.h"

#include <QTest>

namespace {

// Score file of the record that startOver seeds, read as the record's points: a first line "7\r\n"
// is heard as 7 points, and "1\r\n" as 1 point in the singular.
const QString scorePath = QStringLiteral("/var/games/vortalmo/dasmino.txt");
// Holder file, read as the record holder's name; a blank first line drops the name, so only the
// points are said, as in "Il record è di 12 punti.".
const QString holderPath = QStringLiteral("/var/games/vortalmo/ndasmino.txt");

// A game over the given record files, its first question posed.
void startOver(Game &game, const QByteArray &score, const QByteArray &holder, int base = 5, int exponent = 1)
{
    // The files are put in place before load, so load finds them; the rows that pass empty arrays
    // are the ones that expect the no-record wording.
    game.referee.files.insert(scorePath, score);
    game.referee.files.insert(holderPath, holder);
    game.load(QStringLiteral("Anna"));
    // The question is queued rather than posed, so the Activate raised next brings it up with the
    // keyboard in the answer box; the defaults give 5 elevated to 1, whose right answer "5" is
    // what beatenRecordIsSaid types.
    game.queueQuestion(base, exponent);
    game.tavola.raise(Tavola::Event::Activate);
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data fills a table whose rows its
// partner runs once each, reading the columns through QFETCH.
class TestSpoken : public QObject
{
    Q_OBJECT

private slots:
    void questionNamesTheBoxBeforeItTakesTheKeyboard_data();
    void questionNamesTheBoxBeforeItTakesTheKeyboard();
    void verdictDescribesNextBeforeItTakesTheKeyboard_data();
    void verdictDescribesNextBeforeItTakesTheKeyboard();
    void timeLeftOnRequest_data();
    void timeLeftOnRequest();
    void oneMinuteLeftIsSaidOnce();
    void everyQuestionIsSaidOnce_data();
    void everyQuestionIsSaidOnce();
    void repeatSaysAllTheScreenShows_data();
    void repeatSaysAllTheScreenShows();
    void recordFollowsTheFirstQuestion_data();
    void recordFollowsTheFirstQuestion();
    void beatenRecordIsSaid_data();
    void beatenRecordIsSaid();
    void boxesAreHeardWithoutScreenSymbols();
};

void TestSpoken::questionNamesTheBoxBeforeItTakesTheKeyboard_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("name");
    // A negative base is one bracketed number: (-3)^5, never -(3^5).
    QTest::newRow("negative base") << -3 << 5 << "Quanto fa meno 3 tra parentesi elevato alla 5?";
    // An exponent of 1 gets no special wording: it is still "alla 1".
    QTest::newRow("positive base") << 7 << 1 << "Quanto fa 7 elevato alla 1?";
    // A zero exponent changes nothing in the sentence; only the sign of the base decides the
    // brackets.
    QTest::newRow("zero exponent") << -12 << 0 << "Quanto fa meno 12 tra parentesi elevato alla 0?";
    QTest::newRow("two digits") << 12 << 2 << "Quanto fa 12 elevato alla 2?";
}

void TestSpoken::questionNamesTheBoxBeforeItTakesTheKeyboard()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(QString, name);
    Game game;
    game.load(QStringLiteral("Anna"));
    game.pose(5, 1);
    // 4 is wrong for 5 elevated to 1, yet the keyboard still goes to cmdNext, which gives the next
    // pose a move to announce.
    game.typeAnswer(QStringLiteral("4"));
    QCOMPARE(game.controls.focus, QStringLiteral("cmdNext"));

    game.pose(base, exponent);
    QCOMPARE(game.controls.focus, QStringLiteral("txtAnswer"));
    // nameWhenFocused is the box's accessible name at the moment the keyboard arrived, so the
    // question is heard through the move itself.
    QCOMPARE(game.controls.nameWhenFocused, name);
    // Emptied only after it took the keyboard, so the move itself is announced.
    QCOMPARE(game.controls.answerWhenFocused, QStringLiteral("4"));
    // Once the move is done, the box is empty and the message label is blank, so no part of the
    // last verdict stays on screen.
    QCOMPARE(game.controls.answer, QString());
    QCOMPARE(game.caption(LabelName::lblMessage), QString());
}

void TestSpoken::verdictDescribesNextBeforeItTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("praiseDraw");
    QTest::addColumn<QString>("description");
    // (-3)^5 is -243, so "243" is wrong: the verdict gives the right value, and the counters add
    // this wrong answer to the right first one: 1, 1, 2.
    QTest::newRow("wrong") << "243" << 0.0 << "Sbagliato!! -243. Risposte esatte 1, errate 1, totali 2";
    // The draw passed in each row picks the praise; 0.2 gives the first praise, which is the same
    // "Esatto!!" said for a right answer.
    QTest::newRow("right, first praise") << "-243" << 0.2 << "Esatto!! Risposte esatte 2, errate 0, totali 2";
    // 0.99 gives the last praise; the counters after it read 2 right out of 2.
    QTest::newRow("right, last praise") << "-243" << 0.99
                                        << "Continua così, sei grande! Risposte esatte 2, errate 0, totali 2";
}

// The second answer of a game whose first answer was right.
void TestSpoken::verdictDescribesNextBeforeItTakesTheKeyboard()
{
    QFETCH(QString, typed);
    QFETCH(double, praiseDraw);
    QFETCH(QString, description);
    Game game;
    game.load(QStringLiteral("Anna"));
    game.pose(5, 1);
    game.typeAnswer(QStringLiteral("5"));
    // Only the first eight characters, "Esatto!!", are checked for the first answer, because no
    // draw was queued for it.
    QCOMPARE(game.controls.descriptionWhenFocused.left(8), QStringLiteral("Esatto!!"));
    game.pose(-3, 5);
    // The draw is queued after the pose and before the answer, so it is the number the verdict
    // reads; the wrong row's 0.0 brings no praise into its text.
    game.referee.randoms.enqueue(praiseDraw);
    game.typeAnswer(typed);
    QCOMPARE(game.controls.focus, QStringLiteral("cmdNext"));
    // The description is read as the keyboard reaches cmdNext, so the verdict and the counters are
    // heard with that move and need no separate announcement.
    QCOMPARE(game.controls.descriptionWhenFocused, description);
}

void TestSpoken::timeLeftOnRequest_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("said");
    // The counters suffix of a game with no answers yet; every row ends with it.
    const QString none = QStringLiteral(". Risposte esatte 0, errate 0, totali 0");
    // With no ticks, the 900 seconds are said as "15 minuti" alone, with no seconds part.
    QTest::newRow("at the start") << 0 << "Tempo restante 15 minuti" + none;
    // 900 - 11 = 889 seconds = 14 * 60 + 49.
    QTest::newRow("minutes and seconds") << 11 << "Tempo restante 14 minuti e 49 secondi" + none;
    // 900 - 839 = 61 seconds = 1 minute and 1 second, both in the singular.
    QTest::newRow("one and one") << 839 << "Tempo restante 1 minuto e 1 secondo" + none;
    // 900 - 870 = 30 seconds: the zero minutes part is dropped.
    QTest::newRow("seconds only") << 870 << "Tempo restante 30 secondi" + none;
    // With all 900 ticks gone, the text still says "0 secondi" rather than saying nothing.
    QTest::newRow("zero") << 900 << "Tempo restante 0 secondi" + none;
}

void TestSpoken::timeLeftOnRequest()
{
    QFETCH(int, ticks);
    QFETCH(QString, said);
    Game game;
    game.load(QStringLiteral("Anna"));
    // Each Tick takes one second off ticksLeft, as the comparison below against 900 - ticks
    // checks.
    for (int i = 0; i < ticks; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    // Cleared, so that only what the key press says is compared.
    game.controls.announcements.clear();
    game.tavola.raise(Tavola::Event::TimeKeyPress);
    QCOMPARE(game.controls.announcements, QStringList{said});
    // Asking changes nothing on screen.
    QCOMPARE(game.tavola.state().ticksLeft.toInt(), 900 - ticks);

    // Once the game is over, nobody answers.
    game.controls.announcements.clear();
    // The Yes queued here answers the exit question, and ExitClick then ends the game.
    game.services.answers.enqueue(Answer::Yes);
    game.tavola.raise(Tavola::Event::ExitClick);
    QVERIFY(game.tavola.hasEnded());
    game.tavola.raise(Tavola::Event::TimeKeyPress);
    QCOMPARE(game.controls.announcements, QStringList());
}

void TestSpoken::oneMinuteLeftIsSaidOnce()
{
    Game game;
    game.load(QStringLiteral("Anna"));
    game.pose(5, 1);
    game.typeAnswer(QStringLiteral("5"));
    // 839 ticks leave 61 seconds, one more than a minute, so no warning has been said yet.
    for (int i = 0; i < 839; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.controls.announcements, QStringList());
    // 60 more ticks bring the game to 1 second left, as the caption shows; across the one-minute
    // mark the warning is said exactly once, with the counters of the one right answer.
    for (int i = 0; i < 60; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:00:01"));
    QCOMPARE(game.controls.announcements,
             QStringList{QStringLiteral("Attenzione, manca un minuto. Risposte esatte 1, errate 0, totali 1")});
}

void TestSpoken::everyQuestionIsSaidOnce_data()
{
    QTest::addColumn<QString>("keyboard");
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<QStringList>("announced");
    // The question pose(-2, 3) must give; only the middle row expects it as an announcement.
    const QStringList question{QStringLiteral("Quanto fa meno 2 tra parentesi elevato alla 3?")};
    // The move of the keyboard says the question: announcing it too would say it twice.
    QTest::newRow("keyboard moves from Nuovo calcolo") << "cmdNext" << true << QStringList();
    // Enter in the box after the pupil went back to it: nothing moves.
    QTest::newRow("keyboard stays in the box") << "txtAnswer" << true << question;
    // An inactive window says its focused control when it becomes active.
    QTest::newRow("window not active") << "txtAnswer" << false << QStringList();
}

void TestSpoken::everyQuestionIsSaidOnce()
{
    QFETCH(QString, keyboard);
    QFETCH(bool, windowActive);
    QFETCH(QStringList, announced);
    Game game;
    game.load(QStringLiteral("Anna"));
    game.pose(5, 1);
    game.typeAnswer(QStringLiteral("5"));
    // Focus and window activity are set by hand to the state each row describes, before the pose
    // decides whether to announce.
    game.controls.focus = keyboard;
    game.controls.windowActive = windowActive;
    game.controls.announcements.clear();
    game.pose(-2, 3);
    QCOMPARE(game.controls.focus, QStringLiteral("txtAnswer"));
    // In every row the box gets the question as its name; only whether it is also announced
    // changes.
    QCOMPARE(game.controls.answerName, QStringLiteral("Quanto fa meno 2 tra parentesi elevato alla 3?"));
    QCOMPARE(game.controls.announcements, announced);
}

void TestSpoken::repeatSaysAllTheScreenShows_data()
{
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<QByteArray>("holder");
    QTest::addColumn<QString>("typed"); // empty: no answer yet
    QTest::addColumn<bool>("nextQuestion");
    QTest::addColumn<QString>("said");
    // The question startOver poses with base -7 and exponent 2, whose right value is 49.
    const QString question = QStringLiteral("Quanto fa meno 7 tra parentesi elevato alla 2? ");
    // Three ticks leave 897 seconds = 14 * 60 + 57.
    const QString time = QStringLiteral("Tempo restante 14 minuti e 57 secondi. ");
    QTest::newRow("before any answer")
            << QByteArray("7\r\n") << QByteArray("Luca\r\n") << QString() << false
            << question + "Nessuna risposta finora. Risposte esatte 0, errate 0, totali 0. " + time
                       + "Il record è di Luca con 7 punti.";
    // -49 is wrong, so the repeat gives 49 as the right value, and the counters read 0, 1, 1.
    QTest::newRow("wrong answer, the right value")
            << QByteArray("7\r\n") << QByteArray("Luca\r\n") << "-49" << false
            << question + "Ultima risposta sbagliata: il risultato giusto era 49. Risposte esatte 0, errate 1, totali 1. "
                       + time + "Il record è di Luca con 7 punti.";
    // After a right answer and a new question, the repeat says the new question together with the
    // last verdict; a 1-point record is said in the singular.
    QTest::newRow("right answer, next question posed")
            << QByteArray("1\r\n") << QByteArray("Zoe\r\n") << "49" << true
            << "Quanto fa 3 elevato alla 3? Ultima risposta esatta: il risultato era 49. "
               "Risposte esatte 1, errate 0, totali 1. "
                       + time + "Il record è di Zoe con 1 punto.";
    // With no record files, the repeat ends with the no-record sentence in place of the holder.
    QTest::newRow("no record yet") << QByteArray() << QByteArray() << QString() << false
                                   << question + "Nessuna risposta finora. Risposte esatte 0, errate 0, totali 0. " + time
                                                  + "Non c'è ancora un record.";
}

void TestSpoken::repeatSaysAllTheScreenShows()
{
    QFETCH(QByteArray, score);
    QFETCH(QByteArray, holder);
    QFETCH(QString, typed);
    QFETCH(bool, nextQuestion);
    QFETCH(QString, said);
    Game game;
    startOver(game, score, holder, -7, 2);
    for (int i = 0; i < 3; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    // An empty typed value means no answer has been given.
    if (!typed.isEmpty())
        game.typeAnswer(typed);
    if (nextQuestion)
        game.pose(3, 3);
    game.controls.announcements.clear();
    // A copy of the captions taken before the key, used below to show that the repeat only speaks.
    const auto captions = game.controls.captions;
    game.tavola.raise(Tavola::Event::RepeatKeyPress);
    QCOMPARE(game.controls.announcements, QStringList{said});
    // Nothing on screen changes.
    QCOMPARE(game.controls.captions, captions);

    // T still says the time and the counters only.
    game.controls.announcements.clear();
    game.tavola.raise(Tavola::Event::TimeKeyPress);
    QCOMPARE(game.controls.announcements.size(), 1);
    QVERIFY(game.controls.announcements.at(0).startsWith(QStringLiteral("Tempo restante")));
    // The time key's text has no record part, so the repeat is the only key that says the record.
    QVERIFY(!game.controls.announcements.at(0).contains(QStringLiteral("record")));
}

void TestSpoken::recordFollowsTheFirstQuestion_data()
{
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<QByteArray>("holder");
    QTest::addColumn<QString>("hint");
    QTest::newRow("holder and points") << QByteArray("7\r\n") << QByteArray("Luca\r\n") << "Il record è di Luca con 7 punti.";
    QTest::newRow("one point") << QByteArray("1\r\n") << QByteArray("Zoe\r\n") << "Il record è di Zoe con 1 punto.";
    QTest::newRow("none yet") << QByteArray() << QByteArray() << "Non c'è ancora un record.";
    // Points without a name: the holder's part of the sentence is dropped.
    QTest::newRow("points, no name") << QByteArray("12\r\n") << QByteArray("\r\n") << "Il record è di 12 punti.";
}

// The window shows after the welcome with the keyboard in the answer box:
// the screen reader says the question, then the record.
void TestSpoken::recordFollowsTheFirstQuestion()
{
    QFETCH(QByteArray, score);
    QFETCH(QByteArray, holder);
    QFETCH(QString, hint);
    Game game;
    startOver(game, score, holder);
    QCOMPARE(game.controls.nameWhenFocused, QStringLiteral("Quanto fa 5 elevato alla 1?"));
    // The record hint is read on focus together with the question, so it is heard right after it.
    QCOMPARE(game.controls.hintWhenFocused, hint);
    // Later questions are said alone.
    game.typeAnswer(QStringLiteral("4"));
    // 4 is a wrong answer to 5 elevated to 1; the next question, 2 elevated to 2, is posed with no
    // hint.
    game.pose(2, 2);
    QCOMPARE(game.controls.hintWhenFocused, QString());
}

void TestSpoken::beatenRecordIsSaid_data()
{
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<QByteArray>("holder");
    QTest::addColumn<int>("rightAnswers");
    QTest::addColumn<QString>("spoken");
    // Three right answers pass a record of 2 points; the holder's name and points are said.
    QTest::newRow("a holder's record") << QByteArray("2\r\n") << QByteArray("Luca\r\n") << 3
                                       << "È record! Hai battuto il record di Luca con 2 punti.";
    // Two right answers pass a 1-point record, and "punto" is in the singular.
    QTest::newRow("one point") << QByteArray("1\r\n") << QByteArray("Zoe\r\n") << 2
                               << "È record! Hai battuto il record di Zoe con 1 punto.";
    // With no earlier record, the first right answer already makes one.
    QTest::newRow("no record before") << QByteArray() << QByteArray() << 1
                                      << "È record! Prima di te non c'era un record.";
}

void TestSpoken::beatenRecordIsSaid()
{
    QFETCH(QByteArray, score);
    QFETCH(QByteArray, holder);
    QFETCH(int, rightAnswers);
    QFETCH(QString, spoken);
    Game game;
    startOver(game, score, holder);
    for (int i = 0; i < rightAnswers; ++i) {
        // Checked before each answer: no prompt mentions the record until the answer that passes
        // it, so its box comes with that answer and not before.
        QVERIFY(game.services.prompts().filter(QStringLiteral("record")).isEmpty());
        // Each round answers 5 elevated to 1 right and poses the same question again.
        game.typeAnswer(QStringLiteral("5"));
        game.pose(5, 1);
    }
    // The last box opened is the one the record produced.
    const MessageBox box = game.services.boxes.last();
    // The screen shows what it always showed.
    QCOMPARE(box.prompt, QStringLiteral("E' record"));
    // isNull shows that no title was given at all, not just an empty one.
    QVERIFY(box.title.isNull());
    QCOMPARE(box.spokenPrompt, spoken);
    QCOMPARE(box.spokenTitle, QString());
}

// Spelled letters, a stray quote, the slashes of a date and the hour count
// are for the eye: the boxes are heard in words.
void TestSpoken::boxesAreHeardWithoutScreenSymbols()
{
    Game game;
    // A held record of 2 points, which the three right answers below pass.
    startOver(game, "2\r\n", "Luca\r\n");
    for (int i = 0; i < 3; ++i) {
        game.typeAnswer(QStringLiteral("5"));
        game.pose(5, 1);
    }
    // 6 is wrong for 5 elevated to 1, so the game ends at 3 right, 1 wrong, 4 in all.
    game.typeAnswer(QStringLiteral("6"));
    // The record box is cleared, so only the boxes of the end of time are counted.
    game.services.boxes.clear();
    // 901 ticks, one more than the 900 seconds the game starts with, run the clock out.
    for (int i = 0; i < 901; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.services.boxes.size(), 2);
    const MessageBox goodbye = game.services.boxes.at(0);
    QCOMPARE(goodbye.prompt, QStringLiteral("Ciao a presto. Ore 0"));
    QCOMPARE(goodbye.title, QStringLiteral("Data 13/12/2026"));
    // On screen the goodbye shows an hour count; when spoken, that part becomes the reason the
    // game ended, followed by the final counters.
    QCOMPARE(goodbye.spokenPrompt, QStringLiteral("Tempo scaduto. Risposte esatte 3, errate 1, totali 4. Ciao a presto."));
    // The title's date is spoken with the month as a word instead of slashes.
    QCOMPARE(goodbye.spokenTitle, QStringLiteral("Data 13 dicembre 2026"));
    const MessageBox stored = game.services.boxes.at(1);
    // On screen the word is spelled in spaced capitals and ends in a quote; when spoken, it is one
    // word with punctuation.
    QCOMPARE(stored.prompt, QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\""));
    QCOMPARE(stored.spokenPrompt, QStringLiteral("Ok, ho registrato il tuo record, campione!"));
}

// QTEST_APPLESS_MAIN creates no QApplication object before running the slots.
QTEST_APPLESS_MAIN(TestSpoken)
#include "tst_spoken.moc"
