// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fakes.h"

#include <QTest>

#include <algorithm>

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void countdownTrace_data();
    void countdownTrace();
    void labelFollowsTicksLeft();
    void timeOutEndsTheGameOnce();
    void minimisedCaption_data();
    void minimisedCaption();
};

namespace {

// A game just started, with the clock at 00:15:00.
void start(Game &game)
{
    game.load(QStringLiteral("Anna"));
}

// Each Tick event is one second off the clock.
void tick(Game &game, int count)
{
    for (int i = 0; i < count; ++i)
        game.tavola.raise(Tavola::Event::Tick);
}

} // namespace

void TestClock::countdownTrace_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticksLeft");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("warnings"); // one-minute warnings said so far
    // 900 ticks are the game's 15 minutes.
    QTest::newRow("start") << 0 << 15 << 0 << 900 << "00:15:00" << 0;
    QTest::newRow("1") << 1 << 14 << 59 << 899 << "00:14:59" << 0;
    QTest::newRow("2") << 2 << 14 << 58 << 898 << "00:14:58" << 0;
    QTest::newRow("59") << 59 << 14 << 1 << 841 << "00:14:01" << 0;
    QTest::newRow("60") << 60 << 14 << 0 << 840 << "00:14:00" << 0;
    QTest::newRow("61") << 61 << 13 << 59 << 839 << "00:13:59" << 0;
    QTest::newRow("839") << 839 << 1 << 1 << 61 << "00:01:01" << 0;
    // The warning comes when 60 ticks are left; the later rows still count one, so it is said only
    // once.
    QTest::newRow("840") << 840 << 1 << 0 << 60 << "00:01:00" << 1;
    QTest::newRow("841") << 841 << 0 << 59 << 59 << "00:00:59" << 1;
    QTest::newRow("899") << 899 << 0 << 1 << 1 << "00:00:01" << 1;
    QTest::newRow("900") << 900 << 0 << 0 << 0 << "00:00:00" << 1;
}

void TestClock::countdownTrace()
{
    QFETCH(int, ticks);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, ticksLeft);
    QFETCH(QString, label);
    QFETCH(int, warnings);
    Game game;
    start(game);
    tick(game, ticks);
    const QStringList &said = game.controls.announcements;
    const auto isWarning = [](const QString &text) { return text.startsWith(QStringLiteral("Attenzione, manca un minuto.")); };
    QCOMPARE(std::count_if(said.cbegin(), said.cend(), isWarning), warnings);
    QCOMPARE(game.tavola.state().clockHours.toInt(), 0);
    QCOMPARE(game.tavola.state().clockMinutes.toInt(), minutes);
    // clockSeconds is a float, so it is compared as one.
    QCOMPARE(game.tavola.state().clockSeconds, float(seconds));
    QCOMPARE(game.tavola.state().ticksLeft.toInt(), ticksLeft);
    QCOMPARE(game.caption(LabelName::lblconto), label);
    // Even at 00:00:00 the game has not ended and the timer still runs; the end comes on the next
    // tick.
    QCOMPARE(game.services.ends, 0);
    QVERIFY(game.controls.timerEnabled);
}

void TestClock::labelFollowsTicksLeft()
{
    Game game;
    start(game);
    // Each tick the label is ticksLeft as minutes and seconds, two digits each: 61 left shows
    // 00:01:01.
    for (int i = 1; i <= 900; ++i) {
        game.tavola.raise(Tavola::Event::Tick);
        const int left = game.tavola.state().ticksLeft;
        QCOMPARE(left, 900 - i);
        QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:%1:%2")
                                                          .arg(left / 60, 2, 10, QLatin1Char('0'))
                                                          .arg(left % 60, 2, 10, QLatin1Char('0')));
    }
}

// The goodbye comes on the 901st tick; ticks that arrive while its boxes are
// open never start it again, and nothing runs after the end.
void TestClock::timeOutEndsTheGameOnce()
{
    Game game;
    start(game);
    tick(game, 900);
    const int boxesBefore = int(game.services.boxes.size());
    // While the goodbye box is open, three more ticks arrive; none may start a second goodbye.
    game.services.whileBoxOpen = [&game](const QString &) { tick(game, 3); };
    game.tavola.raise(Tavola::Event::Tick);
    QCOMPARE(game.services.ends, 1);
    QCOMPARE(game.services.boxes.size(), boxesBefore + 1);
    QCOMPARE(game.services.boxes.last().prompt, QStringLiteral("Ciao a presto. Ore 0"));
    // The goodbye's title is the date the fakes report.
    QCOMPARE(game.services.boxes.last().title, QStringLiteral("Data 13/12/2026"));
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:00:00"));
    // Five ticks after the end add no box and no second end.
    tick(game, 5);
    QCOMPARE(game.services.ends, 1);
    QCOMPARE(game.services.boxes.size(), boxesBefore + 1);
}

void TestClock::minimisedCaption_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("caption");
    // The caption is whole minutes left: 0 ticks leave 900 (15), 30 leave 870 (14), 331 leave 569
    // (9), and 870 leave 30 (0).
    QTest::newRow("before the first tick") << 0 << "15";
    QTest::newRow("first minute") << 30 << "14";
    QTest::newRow("tenth minute") << 331 << "9";
    QTest::newRow("last minute") << 870 << "0";
}

void TestClock::minimisedCaption()
{
    QFETCH(int, ticks);
    QFETCH(QString, caption);
    Game game;
    start(game);
    tick(game, ticks);
    game.controls.state = WindowState::Minimized;
    // The title is updated on Resize, after the window state has changed.
    game.tavola.raise(Tavola::Event::Resize);
    QCOMPARE(game.controls.title, caption);
    // Ticks leave the caption alone while the window stays minimised.
    tick(game, 29);
    QCOMPARE(game.controls.title, caption);
    game.controls.state = WindowState::Normal;
    game.tavola.raise(Tavola::Event::Resize);
    QCOMPARE(game.controls.title, QStringLiteral("Vortalmo"));
    game.controls.state = WindowState::Minimized;
    game.tavola.raise(Tavola::Event::Resize);
    // Going from minimised straight to maximised also gives back the plain title.
    game.controls.state = WindowState::Maximized;
    game.tavola.raise(Tavola::Event::Resize);
    QCOMPARE(game.controls.title, QStringLiteral("Vortalmo"));
}

QTEST_APPLESS_MAIN(TestClock)
#include "tst_clock.moc"
