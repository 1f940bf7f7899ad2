// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Many players saving at once on one record directory, some of them killed
// halfway: every pair on disk stays whole.
#include "recordfixtures.h"

class TestManySavers : public QObject
{
    Q_OBJECT

private slots:
    // many processes
    void concurrentSaversKeepPairsWhole();
    void killedSaverLeavesAWholeRecord();
};

// Eight players save at once, round after round, each with scores of its
// own that keep beating one another, while a reader watches: every pair it
// sees belongs to one player, and the record never goes down.
void TestManySavers::concurrentSaversKeepPairsWhole()
{
    constexpr int savers = 8;
    constexpr int rounds = 250;
    QTemporaryDir root;
    const QString records = root.filePath(QStringLiteral("vortalmo"));
    auto nameFor = [](int score) { return players[score % savers]; };
    seedRecord(records, 0, nameFor(0));

    // Saver k plays 8 + k, 16 + k, 24 + k, ...: its scores are k modulo 8.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int k = 0; k < savers; ++k) {
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->start(QStringLiteral(RECORDSAVER), {refereeProgram, records, QString::number(savers + k), players[k],
                                                     QString::number(rounds), QString::number(savers)});
    }
    for (const auto &process : processes)
        QVERIFY2(process->waitForStarted(), qPrintable(process->errorString()));

    int last = 0;
    int observations = 0;
    auto running = [&processes] {
        return std::any_of(processes.begin(), processes.end(),
                           [](const auto &process) { return process->state() != QProcess::NotRunning; });
    };
    while (running()) {
        int score = 0;
        const QString problem = pairProblem(observe(records), nameFor, &score);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(score >= last, qPrintable(QStringLiteral("the record went from %1 down to %2").arg(last).arg(score)));
        last = score;
        ++observations;
        QCoreApplication::processEvents();
    }

    int saves = 0;
    for (const auto &process : processes) {
        const QByteArray output = process->readAllStandardOutput();
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAllStandardError().constData());
        saves += int(output.count(" stored\n"));
    }
    const int highest = savers + savers - 1 + (rounds - 1) * savers;
    int score = 0;
    const Observed final = observe(records);
    const QString problem = pairProblem(final, nameFor, &score);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(score, highest);
    QCOMPARE(final.holder, toAnsi(players[savers - 1] + u' ' + QString::number(highest)) + crlf);
    QCOMPARE(leftovers(records), QStringList());
    QVERIFY2(saves >= rounds, qPrintable(QStringLiteral("only %1 saves").arg(saves)));
    qInfo("%d saves, %d pairs observed", saves, observations);
}

// A saver and its referee killed at random moments, many of them in the
// middle of a save, always leave a whole record: the old pair or the new one.
void TestManySavers::killedSaverLeavesAWholeRecord()
{
    constexpr int kills = 40;
    QTemporaryDir root;
    const QString records = root.filePath(QStringLiteral("vortalmo"));
    const QString player = players[0];
    auto nameFor = [&player](int) { return player; };
    seedRecord(records, 0, player);

    int last = 0;
    for (int i = 0; i < kills; ++i) {
        QProcess saver;
        saver.start(QStringLiteral(RECORDSAVER), {refereeProgram, records, QString::number(last + 1), player,
                                                  QStringLiteral("30000"), QStringLiteral("1")});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        // Into its loop of saves, then a random moment more.
        QVERIFY2(saver.waitForReadyRead(), saver.readAllStandardError().constData());
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        // The saver leads a process group: its referee dies with it, maybe
        // halfway through a save.
        ::kill(-pid_t(saver.processId()), SIGKILL);
        QVERIFY(saver.waitForFinished());
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        int score = 0;
        const QString problem = pairProblem(observe(records), nameFor, &score);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(score > last, qPrintable(QStringLiteral("the record went from %1 to %2").arg(last).arg(score)));
        last = score;
    }

    // The next save clears what the killed ones left behind.
    QProcess saver;
    saver.start(QStringLiteral(RECORDSAVER), {refereeProgram, records, QString::number(last + 1), player, QStringLiteral("1")});
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(leftovers(records), QStringList());
    int score = 0;
    QCOMPARE(pairProblem(observe(records), nameFor, &score), QString());
    QCOMPARE(score, last + 1);
}

QTEST_GUILESS_MAIN(TestManySavers)
#include "tst_manysavers.moc"
