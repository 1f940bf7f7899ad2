// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fakes.h"

#include <QTest>

// Checks what load does: the name prompt and the welcome, the clock start, and how record files
// are created, read or found unreadable.
class TestStart : public QObject
{
    Q_OBJECT

private slots:
    void welcomesThePlayer_data();
    void welcomesThePlayer();
    void firstStartCreatesEmptyRecord();
    void storedRecordIsShownWhole();
    void unreadableRecordLetsTheGameGoOn();
};

void TestStart::welcomesThePlayer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("welcome");
    // The welcome puts the name between one leading space and two trailing spaces.
    QTest::newRow("named") << "Anna" << " Anna vediamo se sei un vero campione  ";
    QTest::newRow("accented") << QString::fromUtf8("Niccolò") << QString::fromUtf8(" Niccolò vediamo se sei un vero campione  ");
    // A cancelled name prompt yields a null name, so the welcome starts with two spaces.
    QTest::newRow("cancelled") << QString() << "  vediamo se sei un vero campione  ";
}

void TestStart::welcomesThePlayer()
{
    QFETCH(QString, name);
    QFETCH(QString, welcome);
    Game game;
    game.services.typedNames.enqueue(name);
    bool timerOffDuringBoxes = true;
    // whileBoxOpen runs while each box is open; the flag stays true only if the timer was off
    // every time.
    game.services.whileBoxOpen = [&](const QString &) { timerOffDuringBoxes &= !game.controls.timerEnabled; };
    game.tavola.raise(Tavola::Event::Load);

    QCOMPARE(game.services.inputPrompts, QStringList{QStringLiteral("Come ti chiami")});
    QCOMPARE(game.services.boxes.size(), 1);
    QCOMPARE(game.services.boxes[0].prompt, welcome);
    QVERIFY(game.services.boxes[0].title.isNull());
    QVERIFY(timerOffDuringBoxes);
    QCOMPARE(game.caption(LabelName::lblnome1), name);
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:15:00"));
    // The game starts with 900 ticks, shown as 00:15:00.
    QCOMPARE(game.tavola.state().ticksLeft.toInt(), 900);
    // After the welcome box closes, the timer runs again.
    QVERIFY(game.controls.timerEnabled);
    // The referee's register keeps the game under the name typed, in the
    // record files' 8-bit text.
    QCOMPARE(game.referee.players, QList<QByteArray>{name.toLatin1()});
}

void TestStart::firstStartCreatesEmptyRecord()
{
    Game game;
    // With no files seeded, load creates both record files, empty, and nothing else.
    game.tavola.raise(Tavola::Event::Load);
    const QString dir = QStringLiteral("/var/games/vortalmo");
    QCOMPARE(game.referee.files.value(dir + "/dasmino.txt"), QByteArray());
    QCOMPARE(game.referee.files.value(dir + "/ndasmino.txt"), QByteArray());
    QCOMPARE(game.referee.files.size(), 2);
    QCOMPARE(game.caption(LabelName::lblpunti), QString());
    QCOMPARE(game.caption(LabelName::lblnome), QString());
}

void TestStart::storedRecordIsShownWhole()
{
    Game game;
    // The directory has blanks around it and a trailing slash, yet the files are found under the
    // trimmed path.
    game.referee.directory = QStringLiteral("  /srv/record/  ");
    game.referee.files.insert(QStringLiteral("/srv/record/dasmino.txt"), "12\r\n");
    // Byte 0xF2 is read as ò, and the line break stays in the caption.
    game.referee.files.insert(QStringLiteral("/srv/record/ndasmino.txt"), "Niccol\xF2\r\n");
    game.tavola.raise(Tavola::Event::Load);
    QCOMPARE(game.caption(LabelName::lblpunti), QStringLiteral("12\r\n"));
    QCOMPARE(game.caption(LabelName::lblnome), QString::fromUtf8("Niccolò\r\n"));
    QCOMPARE(game.referee.files.value(QStringLiteral("/srv/record/dasmino.txt")), QByteArray("12\r\n"));
    QCOMPARE(game.referee.reads, 1);
    // One read and no save: an existing record is not written back at start.
    QCOMPARE(game.referee.saves, 0);
}

void TestStart::unreadableRecordLetsTheGameGoOn()
{
    Game game;
    // With a failing referee, a second box after the welcome gives the path and the reason, and
    // the game goes on with its full clock.
    game.referee.failing = true;
    game.tavola.raise(Tavola::Event::Load);
    QCOMPARE(game.services.boxes.size(), 2);
    QVERIFY(game.services.boxes[1].prompt.startsWith(QStringLiteral("Non riesco a leggere il record.")));
    QVERIFY(game.services.boxes[1].prompt.contains(QStringLiteral("/var/games/vortalmo/dasmino.txt: permesso negato")));
    QCOMPARE(game.services.ends, 0);
    QCOMPARE(game.caption(LabelName::lblpunti), QString());
    QCOMPARE(game.caption(LabelName::lblconto), QStringLiteral("00:15:00"));
}

// No QApplication object is created for these slots.
QTEST_APPLESS_MAIN(TestStart)
#include "tst_start.moc"
