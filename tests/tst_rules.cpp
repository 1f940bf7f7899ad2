// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The rules the referee plays by, driven directly: chance from a script,
// time given by the test.
#include "gamerules.h"

#include <QMap>
#include <QQueue>
#include <QTest>

#include <functional>
#include <numeric>
#include <utility>

namespace {

struct ScriptedGame
{
    QQueue<double> randoms;
    rules::GameRules rules{[this] { return randoms.isEmpty() ? 0.0 : randoms.dequeue(); }};

    // The three draws that make BASE^EXPONENT.
    void queue(int base, int exponent)
    {
        const int magnitude = base < 0 ? -base : base;
        randoms.enqueue((magnitude - 2 + 0.5) / 11.0);
        randoms.enqueue(base < 0 ? 0.1 : 0.5);
        if (magnitude > 3)
            randoms.enqueue((exponent + 0.5) / 3.0);
        else if (magnitude == 2)
            randoms.enqueue((exponent - 1 + 0.5) / 9.0);
        else
            randoms.enqueue((exponent - 1 + 0.5) / 5.0);
    }
};

} // namespace

Q_DECLARE_METATYPE(rules::Outcome)

class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void drawGivesEachPairItsOdds();
    void judging_data();
    void judging();
    void mistakeKinds_data();
    void mistakeKinds();
    void answerFloorAndClock_data();
    void answerFloorAndClock();
    void floorByKeys_data();
    void floorByKeys();
    void paceBeyondHands_data();
    void paceBeyondHands();
    void gameMarkedByItsPace();
    void countsAndPraise();
    void overAfterFifteenMinutes();
    void typedValueHoldsSixteenBits_data();
    void typedValueHoldsSixteenBits();
};

// Over a uniform grid of chance, exactly the 82 pairs, each with its odds.
void TestRules::drawGivesEachPairItsOdds()
{
    const int steps[] = {66, 30, 90};
    QMap<std::pair<int, int>, int> seen;
    for (int m = 0; m < steps[0]; ++m) {
        for (int s = 0; s < steps[1]; ++s) {
            for (int e = 0; e < steps[2]; ++e) {
                ScriptedGame game;
                game.randoms.append({(m + 0.5) / steps[0], (s + 0.5) / steps[1], (e + 0.5) / steps[2]});
                const rules::Question question = game.rules.pose(0);
                ++seen[{question.base, question.exponent}];
                QVERIFY(game.randoms.isEmpty());
            }
        }
    }
    QCOMPARE(seen.size(), 82);
    const double total = double(steps[0]) * steps[1] * steps[2];
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const int base = it.key().first;
        const int magnitude = std::abs(base);
        const double sign = base > 0 ? 2.0 / 3 : 1.0 / 3;
        const double exponents = magnitude == 2 ? 9 : magnitude == 3 ? 5 : 3;
        QCOMPARE(it.value() / total, sign / 11 / exponents);
    }
}

void TestRules::judging_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("2^9 512") << 2 << 9 << QByteArray("512") << true;
    QTest::newRow("-2^9 -512") << -2 << 9 << QByteArray("-512") << true;
    QTest::newRow("-2^9 512 is wrong") << -2 << 9 << QByteArray("512") << false;
    QTest::newRow("-7^2 49") << -7 << 2 << QByteArray("49") << true;
    QTest::newRow("-7^2 -49 is wrong") << -7 << 2 << QByteArray("-49") << false;
    QTest::newRow("-7^0 1") << -7 << 0 << QByteArray("1") << true;
    QTest::newRow("-3^5 -243") << -3 << 5 << QByteArray("-243") << true;
    QTest::newRow("leading zeros") << 9 << 2 << QByteArray("0081") << true;
    QTest::newRow("trailing minus") << 12 << 1 << QByteArray("12-") << true;
    QTest::newRow("empty box") << 4 << 0 << QByteArray("") << false;
    QTest::newRow("minus alone") << 4 << 0 << QByteArray("-") << false;
    QTest::newRow("pasted beyond 16 bits") << 2 << 1 << QByteArray("65538") << false;
    QTest::newRow("pasted huge") << 2 << 1 << QByteArray("1E400") << false;
    QTest::newRow("half rounds to even") << 2 << 1 << QByteArray("2.5") << true;
}

void TestRules::judging()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(QByteArray, typed);
    QFETCH(bool, right);
    ScriptedGame game;
    game.rules.start(0);
    game.queue(base, exponent);
    const rules::Question question = game.rules.pose(1000);
    QCOMPARE(question.base, base);
    QCOMPARE(question.exponent, exponent);
    const rules::Verdict verdict = game.rules.judge(typed.toStdString(), 3000);
    QCOMPARE(verdict.outcome, right ? rules::Outcome::Right : rules::Outcome::Wrong);
    QCOMPARE(verdict.expected, question.value());
    QVERIFY(!game.rules.questionOpen());
}

// What the register keeps of a wrong answer: its kind, by the first that
// fits, and how long after its question it came.
void TestRules::mistakeKinds_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("kind");
    QTest::newRow("right: no kind") << -2 << 3 << QByteArray("-8") << QString();
    QTest::newRow("odd power of a negative, positive") << -2 << 3 << QByteArray("8") << "segno";
    QTest::newRow("even power of a negative, negative") << -3 << 2 << QByteArray("-9") << "segno";
    QTest::newRow("-2^2 as -4: the sign comes first") << -2 << 2 << QByteArray("-4") << "segno";
    QTest::newRow("positive base, negative answer") << 5 << 2 << QByteArray("-25") << "segno";
    QTest::newRow("base times exponent") << 3 << 4 << QByteArray("12") << "prodotto";
    QTest::newRow("2^5 as 10") << 2 << 5 << QByteArray("10") << "prodotto";
    QTest::newRow("-3^3 as -9") << -3 << 3 << QByteArray("-9") << "prodotto";
    QTest::newRow("power 0 as 0") << 7 << 0 << QByteArray("0") << "esponente zero";
    QTest::newRow("power 0 as the base") << -7 << 0 << QByteArray("-7") << "esponente zero";
    QTest::newRow("power 0 as minus one") << -7 << 0 << QByteArray("-1") << "segno";
    QTest::newRow("one above") << 2 << 4 << QByteArray("32") << "esponente di uno";
    QTest::newRow("one below") << 2 << 5 << QByteArray("16") << "esponente di uno";
    QTest::newRow("3^3 as 9: the product comes first") << 3 << 3 << QByteArray("9") << "prodotto";
    QTest::newRow("one below a power 2") << 5 << 2 << QByteArray("5") << "esponente di uno";
    QTest::newRow("6^1 as 1: swapped comes first") << 6 << 1 << QByteArray("1") << "scambio";
    QTest::newRow("swapped") << 2 << 3 << QByteArray("9") << "scambio";
    QTest::newRow("swapped, larger") << 3 << 5 << QByteArray("125") << "scambio";
    QTest::newRow("swapped, 9^12 does not overflow") << 12 << 2 << QByteArray("-144") << "segno";
    QTest::newRow("a number far off") << 4 << 2 << QByteArray("17") << "altro";
    QTest::newRow("no number at all") << 4 << 2 << QByteArray("abc") << "altro";
    QTest::newRow("empty box") << 4 << 2 << QByteArray("") << "altro";
}

void TestRules::mistakeKinds()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(QByteArray, typed);
    QFETCH(QString, kind);
    ScriptedGame game;
    game.rules.start(0);
    game.queue(base, exponent);
    game.rules.pose(1000);
    const rules::Verdict verdict = game.rules.judge(typed.toStdString(), 3250);
    QCOMPARE(QString::fromStdString(std::string(rules::mistakeWord(verdict.mistake))), kind);
    QCOMPARE(verdict.outcome, kind.isEmpty() ? rules::Outcome::Right : rules::Outcome::Wrong);
    QCOMPARE(verdict.millis, 2250);
    QCOMPARE(verdict.question.base, base);
    QCOMPARE(verdict.question.exponent, exponent);
}

// An answer is counted as it comes, but within the game's fifteen minutes
// and the grace for the window's boxes; one before its floor is told when
// the floor has passed ("5" and its Enter: 250 + 400 + 2 x 120 ms).
void TestRules::answerFloorAndClock_data()
{
    QTest::addColumn<qint64>("posedAt");
    QTest::addColumn<qint64>("answeredAt");
    QTest::addColumn<rules::Outcome>("outcome");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<qint64>("shownAt");
    const qint64 end = rules::gameLength + rules::clockGrace;
    const auto right = rules::Outcome::Right;
    QTest::newRow("at once") << qint64(1000) << qint64(1000) << right << false << qint64(1890);
    QTest::newRow("a moment before the floor") << qint64(1000) << qint64(1889) << right << false << qint64(1890);
    QTest::newRow("at the floor") << qint64(1000) << qint64(1890) << right << false << qint64(1890);
    QTest::newRow("past the floor") << qint64(1000) << qint64(3500) << right << false << qint64(3500);
    QTest::newRow("last moment of the game") << end - 5000 << end << right << false << end;
    QTest::newRow("after the game") << end - 5000 << end + 1 << rules::Outcome::TimeOver << true << end + 1;
    QTest::newRow("too soon after the game") << end << end + 1 << rules::Outcome::TimeOver << true << end + 1;
}

void TestRules::answerFloorAndClock()
{
    QFETCH(qint64, posedAt);
    QFETCH(qint64, answeredAt);
    QFETCH(rules::Outcome, outcome);
    QFETCH(bool, stillOpen);
    QFETCH(qint64, shownAt);
    QCOMPARE(rules::gameLength, rules::Millis(900000));
    ScriptedGame game;
    game.rules.start(0);
    game.queue(5, 1);
    game.rules.pose(posedAt);
    const rules::Verdict verdict = game.rules.judge("5", answeredAt);
    QCOMPARE(verdict.outcome, outcome);
    QCOMPARE(game.rules.questionOpen(), stillOpen);
    QCOMPARE(verdict.right, outcome == rules::Outcome::Right ? 1 : 0);
    QCOMPARE(verdict.wrong, 0);
    QCOMPARE(verdict.millis, answeredAt - posedAt);
    QCOMPARE(verdict.shownAt, shownAt);
}

// Seeing (250 ms), recalling (400 ms), then 120 ms a key with the Enter, up
// to the longest answer the game asks, "-512".
void TestRules::floorByKeys_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<qint64>("floor");
    QTest::newRow("Enter alone") << QByteArray() << qint64(770);
    QTest::newRow("one digit") << QByteArray("1") << qint64(890);
    QTest::newRow("two digits") << QByteArray("81") << qint64(1010);
    QTest::newRow("the longest answer") << QByteArray("-512") << qint64(1250);
    QTest::newRow("longer than any answer") << QByteArray("-5120") << qint64(1250);
    QTest::newRow("a line's worth") << QByteArray(60, '9') << qint64(1250);
}

void TestRules::floorByKeys()
{
    QFETCH(QByteArray, typed);
    QFETCH(qint64, floor);
    QCOMPARE(rules::answerFloor(typed.toStdString()), floor);
}

namespace {

// N answers, the Ith MILLIS(I) after its question, each with the floor of a
// two-key answer.
template<typename Times>
bool paceOf(int count, Times millis)
{
    rules::Pace pace;
    for (int i = 0; i < count; ++i)
        pace.add(millis(i), 1010);
    return pace.beyondHands();
}

// A hand's times: spread from LOW to HIGH milliseconds, in a shuffled
// order that repeats.
auto varied(qint64 low, qint64 high)
{
    return [low, high](int i) { return low + (high - low) * ((i * 7) % 11) / 10; };
}

} // namespace

Q_DECLARE_METATYPE(std::function<qint64(int)>)

// Faster than a quick pupil (half the answers within 0.3 s of their floor),
// or more even than a hand (the middle half within 0.1 s), over ten
// answers or more.
void TestRules::paceBeyondHands_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::function<qint64(int)>>("millis");
    QTest::addColumn<bool>("marked");
    QTest::newRow("a script at the floor") << 60 << std::function<qint64(int)>([](int) { return 1010; }) << true;
    QTest::newRow("a script before the floor") << 60 << std::function<qint64(int)>([](int) { return 5; }) << true;
    QTest::newRow("a script a steady second past the floor")
            << 60 << std::function<qint64(int)>([](int i) { return 2010 + i % 3 * 40; }) << true;
    QTest::newRow("a pupil at 1.5 to 4 s") << 40 << std::function<qint64(int)>(varied(1500, 4000)) << false;
    QTest::newRow("a quick pupil, 2 s varied") << 60 << std::function<qint64(int)>(varied(1600, 2400)) << false;
    QTest::newRow("a quick pupil with some power-0 answers at once")
            << 60 << std::function<qint64(int)>([](int i) { return i % 4 == 0 ? 700 : varied(1600, 2600)(i); }) << false;
    QTest::newRow("nine answers at the floor") << 9 << std::function<qint64(int)>([](int) { return 1010; }) << false;
    QTest::newRow("ten answers at the floor") << 10 << std::function<qint64(int)>([](int) { return 1010; }) << true;
    // The bounds themselves: a median of 0.3 s past the floor, a spread of
    // 0.1 s, are a hand's.
    QTest::newRow("median just under") << 11 << std::function<qint64(int)>(varied(1010, 1010 + 598)) << true;
    QTest::newRow("median at the bound") << 11 << std::function<qint64(int)>(varied(1010, 1010 + 600)) << false;
    QTest::newRow("spread just under")
            << 11 << std::function<qint64(int)>([](int i) { return 3000 + varied(0, 198)(i); }) << true;
    QTest::newRow("spread at the bound")
            << 11 << std::function<qint64(int)>([](int i) { return 3000 + varied(0, 200)(i); }) << false;
}

void TestRules::paceBeyondHands()
{
    QFETCH(int, count);
    QFETCH(std::function<qint64(int)>, millis);
    QFETCH(bool, marked);
    QCOMPARE(paceOf(count, millis), marked);
}

// The referee's game keeps the pace of every answer it counts, right or
// wrong, by the floor of what was typed; the tests' referee checks none.
void TestRules::gameMarkedByItsPace()
{
    for (const bool paced : {true, false}) {
        rules::GameRules game([] { return 0.5; }, paced);
        game.start(0);
        rules::Millis now = 0;
        for (int i = 0; i < rules::paceAnswers; ++i) {
            game.pose(now);
            const std::string typed = i % 2 ? "7" : "-100";
            now += rules::answerFloor(typed) + 20;
            game.judge(typed, now);
        }
        QCOMPARE(game.beyondHands(), paced);
    }
}

// How the register tells a game played to its end from one left: by the
// fifteen minutes alone, without the grace for the window's boxes.
void TestRules::overAfterFifteenMinutes()
{
    ScriptedGame game;
    QVERIFY(!game.rules.over(rules::gameLength * 2));
    game.rules.start(1000);
    QVERIFY(!game.rules.over(1000 + rules::gameLength - 1));
    QVERIFY(game.rules.over(1000 + rules::gameLength));
}

// Right and wrong are counted apart, each verdict carries both counts, and
// the praise is the draw that follows the answer.
void TestRules::countsAndPraise()
{
    ScriptedGame game;
    game.rules.start(0);
    const struct
    {
        const char *typed;
        double praiseDraw;
        rules::Outcome outcome;
        int praise, right, wrong;
    } steps[] = {
        {"8", 0.2, rules::Outcome::Right, 1, 1, 0},
        {"9", 0.0, rules::Outcome::Wrong, 0, 1, 1},
        {"8", 0.5, rules::Outcome::Right, 2, 2, 1},
        {"8", 0.99, rules::Outcome::Right, 3, 3, 1},
    };
    rules::Millis now = 0;
    for (const auto &step : steps) {
        game.queue(2, 3);
        game.rules.pose(now += 1000);
        if (step.outcome == rules::Outcome::Right)
            game.randoms.enqueue(step.praiseDraw);
        const rules::Verdict verdict = game.rules.judge(step.typed, now += 1000);
        QCOMPARE(verdict.outcome, step.outcome);
        QCOMPARE(verdict.praise, step.praise);
        QCOMPARE(verdict.right, step.right);
        QCOMPARE(verdict.wrong, step.wrong);
        QVERIFY(game.randoms.isEmpty());
    }
    QCOMPARE(game.rules.right(), 3);
    QCOMPARE(game.rules.wrong(), 1);
}

// The answer box's number is a 16-bit whole number, as the box's value has
// always been: what rounds beyond it is no number at all.
void TestRules::typedValueHoldsSixteenBits_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("number");
    QTest::addColumn<int>("value");
    QTest::newRow("largest") << QByteArray("32767") << true << 32767;
    QTest::newRow("one past the largest") << QByteArray("32768") << false << 0;
    QTest::newRow("rounds down to the largest") << QByteArray("32767.4") << true << 32767;
    QTest::newRow("rounds up past the largest") << QByteArray("32767.5") << false << 0;
    QTest::newRow("smallest") << QByteArray("-32768") << true << -32768;
    QTest::newRow("one below the smallest") << QByteArray("-32769") << false << 0;
    QTest::newRow("rounds up to the smallest") << QByteArray("-32768.5") << true << -32768;
    QTest::newRow("minus half is zero") << QByteArray("-0.5") << true << 0;
}

void TestRules::typedValueHoldsSixteenBits()
{
    QFETCH(QByteArray, typed);
    QFETCH(bool, number);
    QFETCH(int, value);
    int seen = 12345;
    QCOMPARE(rules::typedValue(typed.toStdString(), &seen), number);
    QCOMPARE(seen, number ? value : 12345);
}

QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
