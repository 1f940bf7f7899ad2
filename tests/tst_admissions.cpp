// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The machine referee's front door: who a uid is as a person (its account,
// the owner of a subordinate range, or nobody), and the bounds it counts in
// memory for each person and for the machine.
#include "admissions.h"
#include "person.h"

#include <QTemporaryFile>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using referee::Admissions;
using referee::Person;

Q_DECLARE_METATYPE(Person)

namespace {

Person account(uid_t uid)
{
    return {Person::Kind::Account, uid, "a" + std::to_string(uid)};
}

Person subordinate(uid_t owner)
{
    return {Person::Kind::Subordinate, owner, "a" + std::to_string(owner) + ", uid 100000"};
}

const Person nobody{Person::Kind::Unknown, uid_t(-1), "uid 123456"};

} // namespace

class TestAdmissions : public QObject
{
    Q_OBJECT

private slots:
    void boundsCountPeople_data();
    void boundsCountPeople();
    void endedGamesFreeTheirPlace();
    void silentConnectionsAreTurnedAwayForAWhile();
    void subordinateUidsBelongToTheirOwner();
};

void TestAdmissions::boundsCountPeople_data()
{
    QTest::addColumn<QList<Person>>("open"); // games already open, in order
    QTest::addColumn<Person>("next");
    QTest::addColumn<QString>("refusal"); // empty: admitted
    const QString four = QStringLiteral("hai già 4 partite aperte: chiudine una");
    QTest::newRow("a first game") << QList<Person>{} << account(1000) << QString();
    QTest::newRow("a fourth game") << QList<Person>(3, account(1000)) << account(1000) << QString();
    QTest::newRow("a fifth game") << QList<Person>(4, account(1000)) << account(1000) << four;
    QTest::newRow("another pupil beside four") << QList<Person>(4, account(1000)) << account(1001) << QString();
    QTest::newRow("a subordinate uid counts as its owner")
            << QList<Person>(4, subordinate(1000)) << account(1000) << four;
    QTest::newRow("the owner's games count for its subordinate uids")
            << QList<Person>(4, account(1000)) << subordinate(1000) << four;
    // The bound for nobody's uids differs from a person's here, so that
    // one taken for the other shows.
    QTest::newRow("nobody's uids share three") << QList<Person>(2, nobody) << nobody << QString();
    QTest::newRow("nobody's uids share three, not four")
            << QList<Person>(3, nobody) << nobody
            << QStringLiteral("troppe partite aperte da utenti senza account: riprova tra poco");
    QTest::newRow("nobody's uids take no pupil's place") << QList<Person>(3, nobody) << account(1000) << QString();
    QTest::newRow("a pupil's games leave nobody's uids their three")
            << QList<Person>(4, account(1000)) << nobody << QString();
    QTest::newRow("root's games leave nobody's uids their three")
            << QList<Person>(4, account(0)) << nobody << QString();
    QList<Person> machine;
    for (uid_t uid = 2000; uid < 2000 + 64; ++uid)
        machine.append(account(uid));
    QTest::newRow("the 64th game of the machine") << machine.mid(1) << account(1000) << QString();
    QTest::newRow("the 65th game of the machine")
            << machine << account(1000)
            << QStringLiteral("ci sono già 64 partite aperte su questo computer: riprova tra poco");
}

void TestAdmissions::boundsCountPeople()
{
    QFETCH(QList<Person>, open);
    QFETCH(Person, next);
    QFETCH(QString, refusal);
    Admissions admissions({4, 3, 64});
    pid_t pid = 100;
    for (const Person &person : open) {
        QVERIFY(admissions.refusalFor(person, 0).empty());
        admissions.enter(pid++, person);
    }
    QCOMPARE(QString::fromStdString(admissions.refusalFor(next, 0)), refusal);
}

void TestAdmissions::endedGamesFreeTheirPlace()
{
    Admissions admissions({4, 4, 64});
    for (pid_t pid = 1; pid <= 4; ++pid)
        admissions.enter(pid, account(1000));
    QVERIFY(!admissions.refusalFor(account(1000), 0).empty());
    admissions.leave(3, true, 0);
    admissions.leave(3, true, 0); // reaped twice: counted once
    admissions.leave(77, true, 0); // not ours
    QVERIFY(admissions.refusalFor(account(1000), 0).empty());
    QCOMPARE(admissions.open(), 3);
}

// A flood opens connections only to close them: each such game, ended
// without a line, turns its person away for a second, then 2, 4, 8 and at
// most 10; anybody else is let in meanwhile, and a game that speaks ends
// the penalty.
void TestAdmissions::silentConnectionsAreTurnedAwayForAWhile()
{
    const QString penalty = QStringLiteral("troppe connessioni aperte e chiuse senza giocare: riprova tra qualche secondo");
    Admissions admissions({4, 3, 64});
    Admissions::Millis now = 1000;
    pid_t pid = 1;
    QList<Admissions::Millis> lengths;
    for (int round = 0; round < 6; ++round) {
        QVERIFY(admissions.refusalFor(account(1000), now).empty());
        admissions.enter(pid, account(1000));
        admissions.leave(pid++, false, now);
        const Admissions::Millis from = now;
        while (QString::fromStdString(admissions.refusalFor(account(1000), now)) == penalty) {
            QVERIFY(admissions.refusalFor(account(1001), now).empty());
            QVERIFY(admissions.refusalFor(nobody, now).empty());
            now += 100;
        }
        lengths.append(now - from);
    }
    QCOMPARE(lengths, (QList<Admissions::Millis>{1000, 2000, 4000, 8000, 10000, 10000}));

    // A game that speaks ends it at once; the next silent one starts over.
    admissions.enter(pid, account(1000));
    admissions.leave(pid++, true, now);
    admissions.enter(pid, account(1000));
    admissions.leave(pid++, false, now);
    QVERIFY(!admissions.refusalFor(account(1000), now + 999).empty());
    QVERIFY(admissions.refusalFor(account(1000), now + 1000).empty());
    admissions.enter(pid, account(1000));
    admissions.leave(pid++, true, now + 1000);
    QVERIFY(admissions.refusalFor(account(1000), now + 1000).empty());
}

void TestAdmissions::subordinateUidsBelongToTheirOwner()
{
    // The test's own account owns a range, by name and by number.
    const uid_t me = ::getuid();
    const struct passwd *entry = ::getpwuid(me);
    QVERIFY(entry);
    const std::string myName = entry->pw_name;
    QTemporaryFile subuid;
    QVERIFY(subuid.open());
    subuid.write(QByteArray("# comment\nnot a line\n") + myName.c_str() + ":3000000000:65536\n"
                 + QByteArray::number(me) + ":3100000000:10\n");
    subuid.flush();
    const QByteArray file = subuid.fileName().toLocal8Bit();

    const Person mine = referee::personOf(me, file.constData());
    QCOMPARE(int(mine.kind), int(Person::Kind::Account));
    QCOMPARE(mine.name, myName);

    const Person inRange = referee::personOf(3000000006U, file.constData());
    QCOMPARE(int(inRange.kind), int(Person::Kind::Subordinate));
    QCOMPARE(inRange.owner, me);
    QCOMPARE(inRange.name, myName + ", uid 3000000006");
    QCOMPARE(int(referee::personOf(3000065535U, file.constData()).kind), int(Person::Kind::Subordinate));
    QCOMPARE(int(referee::personOf(3100000009U, file.constData()).kind), int(Person::Kind::Subordinate));

    for (const uid_t outside : {2999999999U, 3000065536U, 3100000010U}) {
        const Person stranger = referee::personOf(outside, file.constData());
        QCOMPARE(int(stranger.kind), int(Person::Kind::Unknown));
        QCOMPARE(stranger.name, "uid " + std::to_string(outside));
    }
}

QTEST_GUILESS_MAIN(TestAdmissions)
#include "tst_admissions.moc"
