// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fakes.h"

#include <QTest>

class TestAnswer : public QObject
{
    Q_OBJECT

private slots:
    void keyFilter_data();
    void keyFilter();
    void evaluation_data();
    void evaluation();
    void praiseFollowsTheDraw_data();
    void praiseFollowsTheDraw();
    void rightAnswerLeavesWrongCounterAlone();
    void countersAddUp();
    void answeredQuestionWaitsForNext();
    void answerTypedAheadIsJudgedByItsEnter();
    void answerAfterTheRefereesClockEndsTheGame();
};

void TestAnswer::keyFilter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("after"); // the code the box receives; 0 cancels
    // Every code a key can send: the digits, the minus sign and backspace
    // reach the box, everything else is cancelled. Enter, the one other key
    // the handler acts on, evaluates (see evaluation).
    const QByteArray passing = QByteArrayLiteral("0123456789-\b");
    // One row per code from 0 to 255, except Enter: for example '5' (53) must reach the box as 53,
    // and 'a' (97) must come back as 0.
    for (int key = 0; key <= 255; ++key) {
        if (key == KeyCode::Enter)
            continue;
        QTest::addRow("code %d", key) << key << (passing.contains(char(key)) ? key : 0);
    }
}

void TestAnswer::keyFilter()
{
    QFETCH(int, key);
    QFETCH(int, after);
    Game game;
    // A question is posed first, so the key arrives while 2^3 is waiting for its answer.
    game.pose(2, 3);
    Integer code = key;
    // The code goes in by reference; the handler cancels a key by rewriting it to 0.
    game.tavola.raise(Tavola::Event::AnswerKeyPress, code);
    QCOMPARE(code.toInt(), after);
    // Filtering alone never evaluates.
    QCOMPARE(game.caption(LabelName::lblMessage), QString());
    // lblScore2 counts the questions answered, so it stays "0" when no answer was judged.
    QCOMPARE(game.caption(LabelName::lblScore2), QStringLiteral("0"));
}

void TestAnswer::evaluation_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("message"); // for a wrong answer
    // (-3)^5 = -243, so "-243" is right and "243" is wrong, with the true value shown after the
    // reproach.
    QTest::newRow("-3^5 right") << -3 << 5 << "-243" << true << "";
    QTest::newRow("-3^5 wrong") << -3 << 5 << "243" << false << "Sbagliato!! -243";
    QTest::newRow("-2^9 right, four characters") << -2 << 9 << "-512" << true << "";
    // Any base to the power 0 is 1, so "7" is wrong for (-7)^0.
    QTest::newRow("x^0 wrong") << -7 << 0 << "7" << false << "Sbagliato!! 1";
    // An empty box and a lone minus are judged as wrong answers, not as errors.
    QTest::newRow("empty box") << 4 << 2 << "" << false << "Sbagliato!! 16";
    QTest::newRow("minus alone") << 4 << 2 << "-" << false << "Sbagliato!! 16";
    // As these rows show, leading zeros and a trailing minus do not change the value read: "0081"
    // is 81 and "12-" is 12.
    QTest::newRow("leading zeros") << 9 << 2 << "0081" << true << "";
    QTest::newRow("trailing minus") << 12 << 1 << "12-" << true << "";
}

void TestAnswer::evaluation()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    QFETCH(QString, message);
    Game game;
    game.pose(base, exponent);
    // A draw of 0.0 falls in the first third, so a right answer is praised with "Esatto!!", as
    // checked below.
    game.referee.randoms.enqueue(0.0);
    game.typeAnswer(typed);
    QCOMPARE(game.controls.answer, typed);
    QCOMPARE(game.tavola.state().correctCount.toInt(), right ? 1 : 0);
    QCOMPARE(game.tavola.state().wrongCount.toInt(), right ? 0 : 1);
    QCOMPARE(game.caption(LabelName::lblMessage), right ? QStringLiteral("Esatto!!") : message);
    QCOMPARE(game.caption(LabelName::lblScore), right ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(game.caption(LabelName::lblScore1), right ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(game.caption(LabelName::lblScore2), QStringLiteral("1"));
}

void TestAnswer::praiseFollowsTheDraw_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<QString>("praise");
    // The draw picks one of three praises by thirds: 0.2 is below one third, 0.5 is between one
    // and two thirds, and 0.99 is above two thirds.
    QTest::newRow("first third") << 0.2 << "Esatto!!";
    QTest::newRow("second third") << 0.5 << "Sei okkk!!";
    QTest::newRow("last third") << 0.99 << "Continua così, sei grande!";
}

void TestAnswer::praiseFollowsTheDraw()
{
    QFETCH(double, draw);
    QFETCH(QString, praise);
    Game game;
    game.pose(5, 1);
    game.referee.randoms.enqueue(draw);
    game.typeAnswer(QStringLiteral("5"));
    QCOMPARE(game.caption(LabelName::lblMessage), praise);
}

void TestAnswer::rightAnswerLeavesWrongCounterAlone()
{
    Game game;
    game.pose(5, 1);
    // A marker in the wrong-answer counter shows whether a right answer writes to it at all.
    game.controls.captions[LabelName::lblScore1] = QStringLiteral("untouched");
    game.typeAnswer(QStringLiteral("5"));
    QCOMPARE(game.caption(LabelName::lblScore1), QStringLiteral("untouched"));
}

void TestAnswer::countersAddUp()
{
    Game game;
    // 5^2 is 25, so these five answers are three right (25) and two wrong (24 and 0), five
    // answered in all, as the three counters check.
    const QList<std::pair<int, QString>> answers = {{25, "25"}, {25, "24"}, {25, "25"}, {25, "0"}, {25, "25"}};
    for (const auto &[value, typed] : answers) {
        game.pose(5, 2);
        game.typeAnswer(typed);
        game.tavola.raise(Tavola::Event::NextClick); // the window's Enter would click it
    }
    QCOMPARE(game.caption(LabelName::lblScore), QStringLiteral("3"));
    QCOMPARE(game.caption(LabelName::lblScore1), QStringLiteral("2"));
    QCOMPARE(game.caption(LabelName::lblScore2), QStringLiteral("5"));
}

void TestAnswer::answeredQuestionWaitsForNext()
{
    Game game;
    game.pose(3, 4);
    game.typeAnswer(QStringLiteral("81"));
    // After an answer, Next is enabled and takes the focus, the typed answer stays in the box, and
    // the game goes on.
    QVERIFY(game.controls.nextEnabled);
    QCOMPARE(game.controls.focus, QStringLiteral("cmdNext"));
    QCOMPARE(game.controls.answer, QStringLiteral("81"));
    QVERIFY(!game.services.ends);
}

// Sooner than its floor: the referee holds the verdict until the floor has
// passed, and the one Enter shows it, as for any answer.
void TestAnswer::answerTypedAheadIsJudgedByItsEnter()
{
    Game game;
    game.load(QStringLiteral("Anna"));
    game.pose(2, 3);
    // The referee is made to see the answer 500 ms before the floor for "8"; it waits out the
    // floor, then judges.
    game.referee.answerDelay = rules::answerFloor("8") - 500;
    game.typeAnswer(QStringLiteral("8"));
    QCOMPARE(game.caption(LabelName::lblScore), QStringLiteral("1"));
    QCOMPARE(game.caption(LabelName::lblScore2), QStringLiteral("1"));
    QCOMPARE(game.caption(LabelName::lblMessage).isEmpty(), false);
    QVERIFY(game.controls.nextEnabled);
    QCOMPARE(game.controls.focus, QStringLiteral("cmdNext"));
}

// The referee's clock ran out first (a box held the window's clock still):
// the game ends as on its last tick, with the goodbye, storing the count.
void TestAnswer::answerAfterTheRefereesClockEndsTheGame()
{
    Game game;
    game.load(QStringLiteral("Anna"));
    game.answerRight(2);
    game.services.boxes.clear();
    game.pose(2, 3);
    // The answer reaches the referee past the game's length plus its grace, so the referee's clock
    // has already run out.
    game.referee.answerDelay = rules::gameLength + rules::clockGrace;
    game.typeAnswer(QStringLiteral("8"));
    // The first box is the goodbye and not a verdict.
    QVERIFY(game.services.prompts().value(0).startsWith(QStringLiteral("Ciao a presto.")));
    // Only the two answers judged before the end are stored; the late "8" is not counted.
    QCOMPARE(game.referee.files.value(game.referee.scorePath()), QByteArray("2\r\n"));
    QCOMPARE(game.services.ends, 1);
}

QTEST_APPLESS_MAIN(TestAnswer)
#include "tst_answer.moc"
