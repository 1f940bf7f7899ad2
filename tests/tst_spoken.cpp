// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What a screen reader finds when the keyboard moves, and what it is told to
// say: the question, the verdict with the counters, the time left.
#include "fakes.h"

#include <QTest>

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
};

void TestSpoken::questionNamesTheBoxBeforeItTakesTheKeyboard_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("name");
    QTest::newRow("negative base") << -3 << 5 << "Quanto fa meno 3 elevato alla 5?";
    QTest::newRow("positive base") << 7 << 1 << "Quanto fa 7 elevato alla 1?";
    QTest::newRow("zero exponent") << -12 << 0 << "Quanto fa meno 12 elevato alla 0?";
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
    game.typeAnswer(QStringLiteral("4"));
    QCOMPARE(game.controls.focus, QStringLiteral("cmdNext"));

    game.pose(base, exponent);
    QCOMPARE(game.controls.focus, QStringLiteral("txtAnswer"));
    QCOMPARE(game.controls.nameWhenFocused, name);
    // Emptied only after it took the keyboard, so the move itself is announced.
    QCOMPARE(game.controls.answerWhenFocused, QStringLiteral("4"));
    QCOMPARE(game.controls.answer, QString());
    QCOMPARE(game.caption(LabelName::lblMessage), QString());
}

void TestSpoken::verdictDescribesNextBeforeItTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("praiseDraw");
    QTest::addColumn<QString>("description");
    QTest::newRow("wrong") << "243" << 0.0 << "Sbagliato!! -243. Risposte esatte 1, errate 1, totali 2";
    QTest::newRow("right, first praise") << "-243" << 0.2 << "Esatto!! Risposte esatte 2, errate 0, totali 2";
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
    QCOMPARE(game.controls.descriptionWhenFocused.left(8), QStringLiteral("Esatto!!"));
    game.pose(-3, 5);
    game.referee.randoms.enqueue(praiseDraw);
    game.typeAnswer(typed);
    QCOMPARE(game.controls.focus, QStringLiteral("cmdNext"));
    QCOMPARE(game.controls.descriptionWhenFocused, description);
}

void TestSpoken::timeLeftOnRequest_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("said");
    const QString none = QStringLiteral(". Risposte esatte 0, errate 0, totali 0");
    QTest::newRow("at the start") << 0 << "Tempo restante 15 minuti" + none;
    QTest::newRow("minutes and seconds") << 11 << "Tempo restante 14 minuti e 49 secondi" + none;
    QTest::newRow("one and one") << 839 << "Tempo restante 1 minuto e 1 secondo" + none;
    QTest::newRow("seconds only") << 870 << "Tempo restante 30 secondi" + none;
    QTest::newRow("zero") << 900 << "Tempo restante 0 secondi" + none;
}

void TestSpoken::timeLeftOnRequest()
{
    QFETCH(int, ticks);
    QFETCH(QString, said);
    Game game;
    game.load(QStringLiteral("Anna"));
    for (int i = 0; i < ticks; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    game.controls.announcements.clear();
    game.tavola.raise(Tavola::Event::TimeKeyPress);
    QCOMPARE(game.controls.announcements, QStringList{said});
    // Asking changes nothing on screen.
    QCOMPARE(game.tavola.state().ticksLeft.toInt(), 900 - ticks);

    // Once the game is over, nobody answers.
    game.controls.announcements.clear();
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
    for (int i = 0; i < 839; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.controls.announcements, QStringList());
    for (int i = 0; i < 60; ++i)
        game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:00:01"));
    QCOMPARE(game.controls.announcements,
             QStringList{QStringLiteral("Attenzione, manca un minuto. Risposte esatte 1, errate 0, totali 1")});
}

QTEST_APPLESS_MAIN(TestSpoken)
#include "tst_spoken.moc"
