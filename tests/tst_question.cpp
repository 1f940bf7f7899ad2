// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fakes.h"

#include <QTest>

#include <cmath>
#include <map>
#include <utility>

// Each slot builds its own Game from the fakes, so nothing carries over between tests; each _data
// slot feeds its twin row by row through QFETCH.
class TestQuestion : public QObject
{
    Q_OBJECT

private slots:
    void drawCoversEveryPairWithItsProbability();
    void questionIsShownWithItsValue_data();
    void questionIsShownWithItsValue();
    void recordInSight_data();
    void recordInSight();
    void newQuestionClearsTheBoxAndLocksNext();
    void activateReplacesAPendingQuestion();
};

// Feeds a uniform grid of random values to every draw and counts the pairs.
void TestQuestion::drawCoversEveryPairWithItsProbability()
{
    // Grid sizes divisible by 11 (magnitude), 3 (sign) and 9, 5, 3 (exponent).
    constexpr int magnitudeSteps = 66;
    constexpr int signSteps = 30;
    constexpr int exponentSteps = 90;
    Game game;
    std::map<std::pair<int, int>, long> counts;
    for (int m = 0; m < magnitudeSteps; ++m) {
        for (int s = 0; s < signSteps; ++s) {
            for (int e = 0; e < exponentSteps; ++e) {
                // One draw reads three values: magnitude, then sign, then exponent. Using the
                // middle of each grid cell keeps the values off 0 and 1, and the check below
                // proves the click used all three.
                game.referee.randoms.append({(m + 0.5) / magnitudeSteps, (s + 0.5) / signSteps, (e + 0.5) / exponentSteps});
                game.tavola.raise(Tavola::Event::NextClick);
                QVERIFY(game.referee.randoms.isEmpty());
                const int base = game.tavola.state().base;
                const int exponent = game.tavola.state().exponent;
                ++counts[{base, exponent}];
                // The expected answer is the signed base raised to the exponent, so base -2 with
                // exponent 9 must give -512.
                QCOMPARE(game.tavola.state().expectedAnswer.toInt(), int(std::pow(base, exponent)));
            }
        }
    }
    // 66 * 30 * 90 = 178200 draws in all.
    const long total = long(magnitudeSteps) * signSteps * exponentSteps;

    // Probability of each pair as numerator / denominator.
    std::map<std::pair<int, int>, std::pair<long, long>> expected;
    for (int sign : {1, -1}) {
        // Positive bases are expected twice as often as negative ones: 2 of every 3 sign values.
        const long weight = sign > 0 ? 2 : 1;
        for (int e = 1; e <= 9; ++e)
            expected[{2 * sign, e}] = {weight, 297};
        for (int e = 1; e <= 5; ++e)
            expected[{3 * sign, e}] = {weight, 165};
        for (int magnitude = 4; magnitude <= 12; ++magnitude)
            for (int e = 0; e <= 2; ++e)
                expected[{magnitude * sign, e}] = {weight, 99};
    }
    // Each sign has 9 + 5 + 27 = 41 pairs, so there are 82 in all.
    QCOMPARE(expected.size(), size_t(82));
    QCOMPARE(counts.size(), expected.size());
    for (const auto &[pair, fraction] : expected) {
        QVERIFY2(counts.count(pair), qPrintable(QStringLiteral("missing %1^%2").arg(pair.first).arg(pair.second)));
        // The comparison is cross-multiplied so it stays exact. For 2^9: 6 magnitude cells * 20
        // sign cells * 10 exponent cells = 1200 draws, and 1200 * 297 == 178200 * 2.
        QCOMPARE(counts[pair] * fraction.second, total * fraction.first);
    }
}

void TestQuestion::questionIsShownWithItsValue_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("baseText");
    QTest::addColumn<QString>("exponentText");
    QTest::addColumn<int>("value");
    QTest::newRow("2^9") << 2 << 9 << "2" << "9" << 512;
    QTest::newRow("-2^9") << -2 << 9 << "-2" << "9" << -512;
    // The sign belongs to the base, so -7 to the power 0 is 1 and -2 to the power 9 is -512.
    QTest::newRow("-7^0") << -7 << 0 << "-7" << "0" << 1;
    QTest::newRow("-3^5") << -3 << 5 << "-3" << "5" << -243;
    QTest::newRow("12^2") << 12 << 2 << "12" << "2" << 144;
}

void TestQuestion::questionIsShownWithItsValue()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(QString, baseText);
    QFETCH(QString, exponentText);
    QFETCH(int, value);
    Game game;
    game.pose(base, exponent);
    // The base label shows the signed base as text, minus included.
    QCOMPARE(game.caption(LabelName::lblNum1), baseText);
    QCOMPARE(game.caption(LabelName::lblNum2), exponentText);
    QCOMPARE(game.tavola.state().expectedAnswer.toInt(), value);
}

void TestQuestion::recordInSight_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("message");
    // The rows show that the box appears only when the score is exactly one above the record. A
    // trailing CRLF is ignored, an empty or non-numeric record counts as 0, and 5.5 gives no box
    // at 6.
    QTest::newRow("one above") << "5" << "6" << true;
    QTest::newRow("equal") << "5" << "5" << false;
    QTest::newRow("two above") << "5" << "7" << false;
    QTest::newRow("from the file") << "5\r\n" << "6" << true;
    QTest::newRow("empty record") << "" << "1" << true;
    QTest::newRow("empty record, first question") << "" << "0" << false;
    QTest::newRow("record -1, first question") << "-1" << "0" << true;
    QTest::newRow("fraction never matches") << "5.5" << "6" << false;
    QTest::newRow("not a number counts 0") << "abc" << "1" << true;
}

void TestQuestion::recordInSight()
{
    QFETCH(QString, record);
    QFETCH(QString, score);
    QFETCH(bool, message);
    Game game;
    game.controls.captions[LabelName::lblpunti] = record;
    game.controls.captions[LabelName::lblScore] = score;
    // Posing the question is what runs the record check against the two captions set above.
    game.pose(4, 1);
    if (message) {
        QCOMPARE(game.services.boxes.size(), 1);
        QCOMPARE(game.services.boxes[0].prompt, QStringLiteral("E' record"));
        QVERIFY(game.services.boxes[0].buttons == Buttons::Ok && game.services.boxes[0].icon == BoxIcon::None);
        QVERIFY(game.services.boxes[0].title.isNull());
    } else {
        QVERIFY(game.services.boxes.isEmpty());
    }
    // The question stays on screen, pending.
    QCOMPARE(game.caption(LabelName::lblNum1), QStringLiteral("4"));
    // Next stays locked while the question waits for an answer, whether or not a box was shown.
    QVERIFY(!game.controls.nextEnabled);
}

void TestQuestion::newQuestionClearsTheBoxAndLocksNext()
{
    Game game;
    game.controls.answer = QStringLiteral("77");
    game.controls.captions[LabelName::lblMessage] = QStringLiteral("Esatto!!");
    game.controls.nextEnabled = true;
    // The old answer, the message and the enabled Next set above are what posing a question must
    // wipe.
    game.pose(5, 2);
    QCOMPARE(game.controls.answer, QString());
    QCOMPARE(game.caption(LabelName::lblMessage), QString());
    QVERIFY(!game.controls.nextEnabled);
    QCOMPARE(game.controls.focus, QStringLiteral("txtAnswer"));
}

void TestQuestion::activateReplacesAPendingQuestion()
{
    Game game;
    game.pose(5, 2);
    game.controls.answer = QStringLiteral("2");
    // The queued question is shown only once Activate is raised. The pending 5^2 and its typed
    // answer are dropped without counting as right or wrong.
    game.queueQuestion(-6, 1);
    game.tavola.raise(Tavola::Event::Activate);
    QCOMPARE(game.caption(LabelName::lblNum1), QStringLiteral("-6"));
    QCOMPARE(game.controls.answer, QString());
    QCOMPARE(game.tavola.state().correctCount.toInt(), 0);
    QCOMPARE(game.tavola.state().wrongCount.toInt(), 0);
}

QTEST_APPLESS_MAIN(TestQuestion)
#include "tst_question.moc"
