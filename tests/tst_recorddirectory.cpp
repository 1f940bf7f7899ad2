// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record directory itself, with no program in front of it: the guard
// that keeps an equal score out, the modes of what it creates, how long it
// waits for a lock somebody else holds and what it leaves of the caller's
// alarm, the size a record may have, the recovery of a save cut short, and
// the history of the record's changes with the teachers' reset.
#include "failure.h"
#include "recorddirectory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using referee::RecordDirectory;
using referee::RecordPair;

namespace {

const QString scoreName = QStringLiteral("dasmino.txt");
const QString holderName = QStringLiteral("ndasmino.txt");
const QString lockName = QStringLiteral("dasmino.lock");
const std::string busy = "il record è occupato da un altro gioco da più di 3 secondi";
const std::string tooLong = "troppo lungo per essere un record";

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

int modeOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The hidden files of a directory: what a save may leave behind.
QStringList leftovers(const QString &directory)
{
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([](const QString &name) { return !name.startsWith(u'.'); });
    return names;
}

struct UmaskGuard
{
    explicit UmaskGuard(mode_t mask) : old(::umask(mask)) { }
    ~UmaskGuard() { ::umask(old); }
    mode_t old;
};

// Another game holding the lock file's lock, in a process of its own as it
// would be. It lets go when dropped, and after nine seconds in any case, so
// that a wait that never ends on its own still ends.
class LockHolder
{
public:
    LockHolder(const QString &records, bool exclusive)
    {
        const QByteArray lockPath = QFile::encodeName(records + u'/' + lockName);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::alarm(9);
            const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0660);
            struct flock request = {};
            request.l_type = exclusive ? F_WRLCK : F_RDLCK;
            request.l_whence = SEEK_SET;
            const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &request) == 0 ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        holding = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool holding = false;

private:
    pid_t child = -1;
};

volatile sig_atomic_t callersAlarms = 0;

void callersAlarmHandler(int)
{
    callersAlarms = callersAlarms + 1;
}

} // namespace

class TestRecordDirectory : public QObject
{
    Q_OBJECT

private slots:
    void saveStoresOnlyABetterScore_data();
    void saveStoresOnlyABetterScore();
    void modesAreTheGroupsWhateverTheUmask_data();
    void modesAreTheGroupsWhateverTheUmask();
    void heldLockIsWaitedForAboutThreeSeconds_data();
    void heldLockIsWaitedForAboutThreeSeconds();
    void lockWaitLeavesTheCallersAlarmAlone();
    void recordFileSizeBound_data();
    void recordFileSizeBound();
    void onlyAPlainFileIsARecord_data();
    void onlyAPlainFileIsARecord();
    void interruptedSave_data();
    void interruptedSave();
    void historyKeepsTheLastChanges_data();
    void historyKeepsTheLastChanges();
    void historyBoundIsPerAccount_data();
    void historyBoundIsPerAccount();
    void strikeGivesTheRecordBack_data();
    void strikeGivesTheRecordBack();
};

void TestRecordDirectory::saveStoresOnlyABetterScore_data()
{
    QTest::addColumn<QByteArray>("scoreOnDisk"); // null: no score file yet
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("stored");
    QTest::newRow("no record yet, 0 is none") << QByteArray() << 0 << false;
    QTest::newRow("no record yet, 1 beats it") << QByteArray() << 1 << true;
    QTest::newRow("empty file, 1 beats it") << QByteArray("") << 1 << true;
    QTest::newRow("equal is not beaten") << QByteArray("12\r\n") << 12 << false;
    QTest::newRow("one more beats it") << QByteArray("12\r\n") << 13 << true;
    QTest::newRow("one less") << QByteArray("12\r\n") << 11 << false;
    QTest::newRow("words count 0") << QByteArray("tanti\r\n") << 1 << true;
    QTest::newRow("largest score over the one below") << QByteArray("32766\r\n") << 32767 << true;
    QTest::newRow("overlong file counts as none") << QByteArray(5000, '9') << 1 << true;
}

// The directory's own guard, with nothing in front of it: the game's guard
// is tested on its own in the engine's tests.
void TestRecordDirectory::saveStoresOnlyABetterScore()
{
    QFETCH(QByteArray, scoreOnDisk);
    QFETCH(int, score);
    QFETCH(bool, stored);
    QTemporaryDir records;
    if (!scoreOnDisk.isNull()) {
        QVERIFY(writeBytes(records.filePath(scoreName), scoreOnDisk));
        QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    }
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    QCOMPARE(directory.save(score, "Carla", "storia"), stored);
    if (stored) {
        QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray::number(score) + "\r\n");
        QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Carla\r\n"));
    } else if (scoreOnDisk.isNull()) {
        QVERIFY(!QFile::exists(records.filePath(scoreName)));
        QVERIFY(!QFile::exists(records.filePath(holderName)));
    } else {
        QCOMPARE(bytesOf(records.filePath(scoreName)), scoreOnDisk);
        QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Anna\r\n"));
    }
    QCOMPARE(leftovers(records.path()), QStringList());
}

void TestRecordDirectory::modesAreTheGroupsWhateverTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("directoryMode"); // a directory the record directory makes
    QTest::addColumn<int>("createdMode");   // the files a first read creates
    QTest::addColumn<int>("savedMode");     // the files a save puts in place
    // What is created follows the umask (the program sets its own); what a
    // save writes is the group's whatever the umask.
    QTest::newRow("umask 000") << 0000 << 0770 << 0660 << 0660;
    QTest::newRow("umask 007") << 0007 << 0770 << 0660 << 0660;
    QTest::newRow("umask 077") << 0077 << 0700 << 0600 << 0660;
}

void TestRecordDirectory::modesAreTheGroupsWhateverTheUmask()
{
    QFETCH(int, mask);
    QFETCH(int, directoryMode);
    QFETCH(int, createdMode);
    QFETCH(int, savedMode);
    QTemporaryDir root;
    const QString records = root.path() + QStringLiteral("/games/vortalmo");
    {
        UmaskGuard guard{mode_t(mask)};
        RecordDirectory directory(QFile::encodeName(records).toStdString());
        const RecordPair pair = directory.load();
        QCOMPARE(pair.score, std::string());
        QCOMPARE(pair.holder, std::string());
        QCOMPARE(modeOf(root.path() + QStringLiteral("/games")), directoryMode);
        QCOMPARE(modeOf(records), directoryMode);
        for (const QString &name : {scoreName, holderName, lockName})
            QCOMPARE(modeOf(records + u'/' + name), createdMode);
        QVERIFY(directory.save(7, "Anna", "storia"));
    }
    QCOMPARE(modeOf(records + u'/' + scoreName), savedMode);
    QCOMPARE(modeOf(records + u'/' + holderName), savedMode);
    QCOMPARE(modeOf(records + u'/' + lockName), createdMode);
}

void TestRecordDirectory::heldLockIsWaitedForAboutThreeSeconds_data()
{
    QTest::addColumn<bool>("heldExclusive");
    QTest::addColumn<bool>("saving");
    QTest::newRow("a reader waits for a writer") << true << false;
    QTest::newRow("a writer waits for a reader") << false << true;
}

// The one test that waits in real time: the wait is the behaviour. The
// pupil is told "more than 3 seconds", so the wait is at least about that
// and well under three times as long; nothing is stored meanwhile.
void TestRecordDirectory::heldLockIsWaitedForAboutThreeSeconds()
{
    QFETCH(bool, heldExclusive);
    QFETCH(bool, saving);
    using namespace std::chrono;
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "30\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    LockHolder other(records.path(), heldExclusive);
    QVERIFY(other.holding);

    std::optional<referee::Failure> error;
    const auto start = steady_clock::now();
    try {
        if (saving)
            directory.save(31, "Carla", "storia");
        else
            directory.load();
    } catch (const referee::Failure &caught) {
        error = caught;
    }
    const double seconds = duration<double>(steady_clock::now() - start).count();

    QVERIFY2(error, qPrintable(QStringLiteral("no error after %1 s").arg(seconds)));
    QCOMPARE(error->path, QFile::encodeName(records.filePath(lockName)).toStdString());
    QCOMPARE(error->reason, busy);
    QVERIFY2(seconds >= 2.9, qPrintable(QStringLiteral("gave up after %1 s").arg(seconds)));
    QVERIFY2(seconds < 6.0, qPrintable(QStringLiteral("gave up only after %1 s").arg(seconds)));
    QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("30\r\n"));
    QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Anna\r\n"));
}

// The wait for the lock borrows the alarm; the program that called gets its
// own handler back and no timer left running.
void TestRecordDirectory::lockWaitLeavesTheCallersAlarmAlone()
{
    QTemporaryDir records;
    struct sigaction mine = {};
    mine.sa_handler = callersAlarmHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before = {};
    QCOMPARE(::sigaction(SIGALRM, &mine, &before), 0);
    callersAlarms = 0;
    {
        RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
        directory.load();
        QVERIFY(directory.save(3, "Anna", "storia"));
    }
    struct sigaction after = {};
    ::sigaction(SIGALRM, &before, &after);
    struct itimerval timer = {};
    QCOMPARE(::getitimer(ITIMER_REAL, &timer), 0);
    const struct itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);

    QVERIFY(after.sa_handler == callersAlarmHandler);
    QCOMPARE(timer.it_value.tv_sec, 0);
    QCOMPARE(timer.it_value.tv_usec, 0);
    QCOMPARE(timer.it_interval.tv_sec, 0);
    QCOMPARE(timer.it_interval.tv_usec, 0);
    QCOMPARE(int(callersAlarms), 0);
}

void TestRecordDirectory::recordFileSizeBound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("isARecord");
    // 4 KiB is the most a record file may hold.
    QTest::newRow("score of 4096 bytes") << scoreName << 4096 << true;
    QTest::newRow("score of 4097 bytes") << scoreName << 4097 << false;
    QTest::newRow("holder of 4096 bytes") << holderName << 4096 << true;
    QTest::newRow("holder of 4097 bytes") << holderName << 4097 << false;
}

void TestRecordDirectory::recordFileSizeBound()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    QFETCH(bool, isARecord);
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "30\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    const QByteArray bytes(size, 'x');
    QVERIFY(writeBytes(records.filePath(file), bytes));
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    std::optional<RecordPair> pair;
    std::optional<referee::Failure> error;
    try {
        pair = directory.load();
    } catch (const referee::Failure &caught) {
        error = caught;
    }
    if (isARecord) {
        QVERIFY2(pair, error ? error->reason.c_str() : "");
        QCOMPARE(QByteArray::fromStdString(file == scoreName ? pair->score : pair->holder), bytes);
    } else {
        QVERIFY(error);
        QCOMPARE(error->path, QFile::encodeName(records.filePath(file)).toStdString());
        QCOMPARE(error->reason, tooLong);
    }
}

enum class Planted { Symlink, Directory, Fifo };

void TestRecordDirectory::onlyAPlainFileIsARecord_data()
{
    QTest::addColumn<int>("planted");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("reason"); // what the pupil reads
    const QString symlink = QStringLiteral("è un collegamento simbolico");
    const QString directory = QStringLiteral("è una directory");
    const QString other = QStringLiteral("non è un file regolare");
    QTest::newRow("symlink, read") << int(Planted::Symlink) << false << symlink;
    QTest::newRow("symlink, save") << int(Planted::Symlink) << true << symlink;
    QTest::newRow("directory, read") << int(Planted::Directory) << false << directory;
    QTest::newRow("directory, save") << int(Planted::Directory) << true << directory;
    QTest::newRow("fifo, read") << int(Planted::Fifo) << false << other;
    QTest::newRow("fifo, save") << int(Planted::Fifo) << true << other;
}

// Whatever stands in place of the score file, it is named in words and
// left as it is, and the holder file is not touched either.
void TestRecordDirectory::onlyAPlainFileIsARecord()
{
    QFETCH(int, planted);
    QFETCH(bool, saving);
    QFETCH(QString, reason);
    QTemporaryDir records;
    const QString score = records.filePath(scoreName);
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    QVERIFY(writeBytes(records.filePath(QStringLiteral("altro.txt")), "99\r\n"));
    switch (Planted(planted)) {
    case Planted::Symlink:
        QVERIFY(QFile::link(records.filePath(QStringLiteral("altro.txt")), score));
        break;
    case Planted::Directory:
        QVERIFY(QDir().mkdir(score));
        break;
    case Planted::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(score).constData(), 0660), 0);
        break;
    }
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    std::optional<referee::Failure> error;
    try {
        if (saving)
            directory.save(31, "Carla", "storia");
        else
            directory.load();
    } catch (const referee::Failure &caught) {
        error = caught;
    }
    QVERIFY(error);
    QCOMPARE(error->path, QFile::encodeName(score).toStdString());
    QCOMPARE(QString::fromStdString(error->reason), reason);
    QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Anna\r\n"));
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("altro.txt"))), QByteArray("99\r\n"));
    QCOMPARE(leftovers(records.path()), QStringList());
}

void TestRecordDirectory::interruptedSave_data()
{
    QTest::addColumn<QByteArray>("scoreTemporary");  // its bytes, or null for none
    QTest::addColumn<QByteArray>("holderTemporary"); // idem
    QTest::addColumn<QString>("strayName");          // a file named like a temporary, or empty
    QTest::addColumn<bool>("saving");                // a save of a lower score comes next, or a read
    QTest::addColumn<QByteArray>("holderAfter");
    QTest::addColumn<bool>("cleared"); // no temporary is left
    // The save that died committed: its score is on disk, its holder is
    // still a temporary, and whoever comes next puts it in place.
    QTest::newRow("committed, then a read") << QByteArray() << QByteArray("Carla\r\n") << QString() << false
                                            << QByteArray("Carla\r\n") << true;
    QTest::newRow("committed, then a save") << QByteArray() << QByteArray("Carla\r\n") << QString() << true
                                            << QByteArray("Carla\r\n") << true;
    // The save that died before its first rename never happened.
    QTest::newRow("uncommitted, then a read") << QByteArray("99\r\n") << QByteArray("Carla\r\n") << QString()
                                              << false << QByteArray("Anna\r\n") << false;
    QTest::newRow("uncommitted, then a save") << QByteArray("99\r\n") << QByteArray("Carla\r\n") << QString()
                                              << true << QByteArray("Anna\r\n") << true;
    QTest::newRow("half-written score temporary, then a save")
            << QByteArray("9") << QByteArray() << QString() << true << QByteArray("Anna\r\n") << true;
    QTest::newRow("stray temporary, then a save")
            << QByteArray() << QByteArray() << QStringLiteral(".ndasmino.txt.nuovo-x!+dasmino.txt") << true
            << QByteArray("Anna\r\n") << true;
}

void TestRecordDirectory::interruptedSave()
{
    QFETCH(QByteArray, scoreTemporary);
    QFETCH(QByteArray, holderTemporary);
    QFETCH(QString, strayName);
    QFETCH(bool, saving);
    QFETCH(QByteArray, holderAfter);
    QFETCH(bool, cleared);
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "30\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    if (!scoreTemporary.isNull())
        QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-Ab12Cd")), scoreTemporary));
    if (!holderTemporary.isNull())
        QVERIFY(writeBytes(records.filePath(QStringLiteral(".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt")), holderTemporary));
    if (!strayName.isEmpty())
        QVERIFY(writeBytes(records.filePath(strayName), "Mallory\r\n"));
    const QStringList planted = leftovers(records.path());

    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    if (saving) {
        QVERIFY(!directory.save(1, "Dario", "storia"));
    } else {
        const RecordPair pair = directory.load();
        QCOMPARE(QByteArray::fromStdString(pair.score), QByteArray("30\r\n"));
        QCOMPARE(QByteArray::fromStdString(pair.holder), holderAfter);
    }
    QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("30\r\n"));
    QCOMPARE(bytesOf(records.filePath(holderName)), holderAfter);
    QCOMPARE(leftovers(records.path()), cleared ? QStringList() : planted);
}

// Steps of a class's year: a positive number is a save of that score, 0 a
// teacher's reset.
using Steps = QList<int>;

// FIRST, FIRST + 1, ..., LAST
Steps run(int first, int last)
{
    Steps steps;
    for (int step = first; step <= last; ++step)
        steps.append(step);
    return steps;
}

// Only a change of the record reaches the history, which tells the last
// twenty of them; a reset empties both record files.
void TestRecordDirectory::historyKeepsTheLastChanges_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<Steps>("inHistory"); // which steps' lines, in order
    QTest::newRow("one record") << Steps{5} << QByteArray("5\r\n") << Steps{0};
    QTest::newRow("an equal and a lower score change nothing") << Steps{5, 5, 3} << QByteArray("5\r\n") << Steps{0};
    QTest::newRow("twenty changes") << run(1, 20) << QByteArray("20\r\n") << run(0, 19);
    QTest::newRow("the twenty-first drops the first") << run(1, 21) << QByteArray("21\r\n") << run(1, 20);
    QTest::newRow("a reset") << Steps{7, 0} << QByteArray() << Steps{0, 1};
    QTest::newRow("a lower score after a reset") << Steps{7, 0, 3} << QByteArray("3\r\n") << Steps{0, 1, 2};
    QTest::newRow("twenty-two resets: the last twenty told") << Steps(22, 0) << QByteArray() << run(2, 21);
}

void TestRecordDirectory::historyKeepsTheLastChanges()
{
    QFETCH(Steps, steps);
    QFETCH(QByteArray, score);
    QFETCH(Steps, inHistory);
    QTemporaryDir records;
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    QStringList lines;
    for (int step : steps) {
        // The line tells its step apart: its place in the list. A reset's
        // line is a teacher's, which the file keeps however many there are.
        const std::string line = "passo " + std::to_string(lines.size()) + '\t'
                + (step == 0 ? std::string("-\tprof\t") : std::to_string(step));
        lines.append(QString::fromStdString(line) + u'\n');
        if (step == 0)
            directory.reset(line);
        else
            directory.save(step, "n" + std::to_string(step), line);
    }
    QString expected;
    for (int index : inHistory)
        expected += lines.at(index);
    QCOMPARE(QString::fromStdString(directory.history()), expected);
    QCOMPARE(bytesOf(records.filePath(scoreName)), score);
    const QByteArray holder = score.isEmpty() ? QByteArray() : "n" + score;
    QCOMPARE(bytesOf(records.filePath(holderName)), holder);
    QCOMPARE(leftovers(records.path()), QStringList());
}

namespace {

// A class's year in words, one step each: "S <score> <account> <game>" a
// game's store, "C <score> <game>" a teacher's confirmation of a held game,
// "R" a reset, "X <game>" a strike, "H" the record files changed by hand
// (to 12, "Mano"), "O <score> <account>" a line of 1.1 (no game) with the
// files as 1.1 left them.
void play(RecordDirectory &directory, const QString &records, const QStringList &steps)
{
    const std::string stamp = "2026-12-13 10:00:00";
    for (const QString &step : steps) {
        const QStringList word = step.split(u' ');
        const auto at = [&](int i) { return word.value(i).toStdString(); };
        if (word[0] == u'S')
            directory.save(word[1].toInt(), "n" + at(2), stamp + '\t' + at(1) + '\t' + at(2) + "\tn" + at(2) + "\tpartita " + at(3));
        else if (word[0] == u'C')
            directory.save(word[1].toInt(), "c" + at(2), stamp + '\t' + at(1) + "\tmaestra\tc" + at(2) + "\tconfermata " + at(2));
        else if (word[0] == u'R')
            directory.reset(stamp + "\t-\tmaestra\t");
        else if (word[0] == u'X')
            directory.strike(at(1), stamp, "maestra");
        else if (word[0] == u'H')
            QVERIFY(writeBytes(records + QStringLiteral("/dasmino.txt"), "12\r\n") && writeBytes(records + QStringLiteral("/ndasmino.txt"), "Mano\r\n"));
        else if (word[0] == u'O')
            QVERIFY(writeBytes(records + QStringLiteral("/dasmino.txt"), word[1].toLatin1() + "\r\n")
                    && writeBytes(records + QStringLiteral("/ndasmino.txt"), "n" + word[2].toLatin1() + "\r\n")
                    && writeBytes(records + QStringLiteral("/storia.txt"), QByteArray::fromStdString(stamp) + '\t' + word[1].toLatin1() + '\t'
                                                                + word[2].toLatin1() + "\tn" + word[2].toLatin1() + '\n'));
    }
}

// The accounts of the history file's lines, in order ("-" for a reset).
QStringList accountsInHistory(const QString &records)
{
    QStringList accounts;
    for (const QByteArray &line : bytesOf(records + QStringLiteral("/storia.txt")).split('\n')) {
        const QByteArrayList fields = line.split('\t');
        if (fields.size() > 2)
            accounts.append(fields[1] == "-" ? QStringLiteral("-") : QString::fromLatin1(fields[2]));
    }
    return accounts;
}

QStringList repeated(const QString &text, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list;
}

QStringList stores(const QString &account, int first, int last)
{
    QStringList steps;
    for (int score = first; score <= last; ++score)
        steps.append(QStringLiteral("S %1 %2 g%1").arg(score).arg(account));
    return steps;
}

} // namespace

// Each account keeps its last twenty stores; one account's stores push
// out neither another's nor a teacher's reset.
void TestRecordDirectory::historyBoundIsPerAccount_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("accounts");
    QTest::newRow("one account's twenty-five stores") << stores("a", 1, 25) << repeated("a", 20);
    QTest::newRow("a flood after another's store and a reset")
            << QStringList{"S 1 b g100", "R"} + stores("a", 1, 30) << QStringList{"b", "-"} + repeated("a", 20);
    QTest::newRow("a strike stays") << stores("a", 1, 2) + QStringList{"X g2"} + stores("a", 3, 30)
                                    << QStringList{"maestra"} + repeated("a", 20);
    QTest::newRow("a teacher's twenty-five resets") << repeated("R", 25) << repeated("-", 25);
    QTest::newRow("a line of 1.1 counts for its account")
            << QStringList{"O 4 b"} + stores("a", 5, 30) << QStringList{"b"} + repeated("a", 20);
}

void TestRecordDirectory::historyBoundIsPerAccount()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, accounts);
    QTemporaryDir records;
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    play(directory, records.path(), steps);
    QCOMPARE(accountsInHistory(records.path()), accounts);
}

// A struck game that holds the record gives it back to the one it
// replaced, skipping struck ones; the files are in the record's own bytes.
void TestRecordDirectory::strikeGivesTheRecordBack_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("struck");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<QByteArray>("holder");
    QTest::addColumn<QByteArray>("lastLine");
    const QByteArray at = "2026-12-13 10:00:00\t";
    QTest::newRow("the holder") << QStringList{"S 5 a g1", "S 9 b g2"} << "g2" << true << QByteArray("5\r\n")
                                << QByteArray("na\r\n") << at + "5\tmaestra\tna\tannullata g2";
    QTest::newRow("struck ones skipped") << QStringList{"S 5 a g1", "S 7 b g2", "S 9 c g3", "X g2"} << "g3" << true
                                         << QByteArray("5\r\n") << QByteArray("na\r\n")
                                         << at + "5\tmaestra\tna\tannullata g3";
    QTest::newRow("nothing before it since the reset")
            << QStringList{"S 5 a g1", "R", "S 3 b g2"} << "g2" << true << QByteArray() << QByteArray()
            << at + "-\tmaestra\t\tannullata g2";
    QTest::newRow("a game replaced since") << QStringList{"S 5 a g1", "S 9 b g2"} << "g1" << false
                                           << QByteArray("9\r\n") << QByteArray("nb\r\n")
                                           << at + "9\tmaestra\tnb\tannullata g1";
    QTest::newRow("a game the history does not know") << QStringList{"S 5 a g1"} << "g7" << false << QByteArray("5\r\n")
                                                      << QByteArray("na\r\n") << at + "5\tmaestra\tna\tannullata g7";
    QTest::newRow("a confirmed game") << QStringList{"S 5 a g1", "C 40 g2"} << "g2" << true << QByteArray("5\r\n")
                                      << QByteArray("na\r\n") << at + "5\tmaestra\tna\tannullata g2";
    QTest::newRow("a record changed by hand") << QStringList{"S 5 a g1", "S 9 b g2", "H"} << "g2" << false
                                              << QByteArray("12\r\n") << QByteArray("Mano\r\n")
                                              << at + "12\tmaestra\tMano\tannullata g2";
    QTest::newRow("back to a record of 1.1") << QStringList{"O 4 b", "S 9 a g2"} << "g2" << true << QByteArray("4\r\n")
                                             << QByteArray("nb\r\n") << at + "4\tmaestra\tnb\tannullata g2";
}

void TestRecordDirectory::strikeGivesTheRecordBack()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, struck);
    QFETCH(bool, changed);
    QFETCH(QByteArray, score);
    QFETCH(QByteArray, holder);
    QFETCH(QByteArray, lastLine);
    QTemporaryDir records;
    RecordDirectory directory(QFile::encodeName(records.path()).toStdString());
    play(directory, records.path(), steps);
    QCOMPARE(directory.strike(struck.toStdString(), "2026-12-13 10:00:00", "maestra"), changed);
    QCOMPARE(bytesOf(records.filePath(scoreName)), score);
    QCOMPARE(bytesOf(records.filePath(holderName)), holder);
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("storia.txt"))).split('\n').value(steps.size() - steps.count("H")), lastLine);
    QCOMPARE(leftovers(records.path()), QStringList());
}

QTEST_APPLESS_MAIN(TestRecordDirectory)
#include "tst_recorddirectory.moc"
