// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files on disk through the referee: the bytes and the
// permissions, the faults and what a hostile pupil may plant or hold, what
// no game sends, the engine storing a record through it, and many players
// saving at once, some of them killed halfway. The referee is the tests'
// one, which takes answers at once; the answer floor is checked on the real
// one.
#include "fakes.h"
#include "refereeconnection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

enum class Fault { Directory, Fifo, Symlink, DanglingSymlink, UnderRegularFile, ReadOnly };
enum class Operation { Read, Save };
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Operation)

namespace {

const QString scoreName = QStringLiteral("dasmino.txt");
const QString holderName = QStringLiteral("ndasmino.txt");
const QString lockName = QStringLiteral("dasmino.lock");
const QByteArray crlf = QByteArrayLiteral("\r\n");

const QString isDirectory = QStringLiteral("è una directory");
const QString notRegular = QStringLiteral("non è un file regolare");
const QString isSymlink = QStringLiteral("è un collegamento simbolico");
const QString notDirectory = QStringLiteral("un componente del percorso non è una directory");
const QString denied = QStringLiteral("permesso negato");
const QString tooLong = QStringLiteral("troppo lungo per essere un record");
const QString busy = QStringLiteral("il record è occupato da un altro gioco da più di 3 secondi");

const QString stored = QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"");
const QString refereeProgram = QStringLiteral(REFEREE);

connection::RefereeConnection::Place placeIn(const QString &records, const QString &referee = refereeProgram)
{
    return {QString(), referee, records};
}

// The value of the question on screen, as a player works it out.
int valueOf(const PosedQuestion &question)
{
    int value = 1;
    for (int i = 0; i < question.exponent; ++i)
        value *= question.base;
    return value;
}

QString errorText(const FileError &error)
{
    return error.path + QStringLiteral(": ") + error.reason;
}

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

struct stat statOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

int modeOf(const QString &path)
{
    return int(statOf(path).st_mode & 07777);
}

// The hidden files of a directory: what a save may leave behind.
QStringList leftovers(const QString &directory)
{
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([](const QString &name) { return !name.startsWith(u'.'); });
    return names;
}

// Everything under a directory, one line each: the kind of entry, and for a
// file its mode, time and bytes. Directory times change with any temporary
// made and removed in them, so they are left out.
QStringList snapshot(const QString &root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const struct stat st = statOf(path);
        QString line = QDir(root).relativeFilePath(path) + u' ';
        if (S_ISREG(st.st_mode)) {
            line += QStringLiteral("file %1 %2.%3 %4")
                            .arg(st.st_mode & 07777, 0, 8)
                            .arg(st.st_mtim.tv_sec)
                            .arg(st.st_mtim.tv_nsec)
                            .arg(QString::fromLatin1(bytesOf(path).toHex()));
        } else if (S_ISLNK(st.st_mode)) {
            line += QStringLiteral("link ") + QFile::symLinkTarget(path);
        } else {
            line += QStringLiteral("kind %1").arg(st.st_mode & S_IFMT, 0, 8);
        }
        lines.append(line);
    }
    lines.sort();
    return lines;
}

// A directory nobody may write in, root included where the file system
// allows: root ignores permission bits but not the immutable flag.
class ReadOnlyDirectory
{
public:
    explicit ReadOnlyDirectory(const QString &path) : path(QFile::encodeName(path)) { }
    ~ReadOnlyDirectory() { restore(); }

    // False when this system offers no way to make it read-only for us.
    bool apply()
    {
        if (::geteuid() != 0) {
            chmodded = ::chmod(path.constData(), 0555) == 0;
        } else {
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0)
                ::close(fd);
        }
        const QByteArray probe = path + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        restore();
        return false;
    }

    void restore()
    {
        if (chmodded)
            ::chmod(path.constData(), 0755);
        if (immutable) {
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        chmodded = immutable = false;
    }

private:
    QByteArray path;
    bool chmodded = false;
    bool immutable = false;
};

const char readOnlySkip[] = "cannot make a read-only directory here: the tests run as root, whom permission bits "
                            "do not stop, and this file system refuses the immutable flag";

struct UmaskGuard
{
    explicit UmaskGuard(mode_t mask) : old(::umask(mask)) { }
    ~UmaskGuard() { ::umask(old); }
    mode_t old;
};

// The record as a reader sees it, or the FileError as text.
struct Observed
{
    QByteArray score;
    QByteArray holder;
    QString error;
};

Observed observe(const QString &records)
{
    connection::RefereeConnection files(placeIn(records));
    Observed seen;
    try {
        files.startGame();
        const StoredRecord record = files.readRecord();
        seen.score = record.score;
        seen.holder = record.holder;
    } catch (const FileError &error) {
        seen.error = errorText(error);
    }
    return seen;
}

// What a game of SCORE right answers ending in a save answers: "stored",
// "kept", or the error.
QString save(const QString &records, int score, const QByteArray &holder)
{
    connection::RefereeConnection files(placeIn(records));
    try {
        files.startGame();
        for (int i = 0; i < score; ++i)
            files.judge(QString::number(valueOf(files.nextQuestion())));
        return files.saveRecord(holder) ? QStringLiteral("stored") : QStringLiteral("kept");
    } catch (const FileError &error) {
        return errorText(error);
    }
}

// Holds an fcntl lock on the record directory's lock file, as a pupil's
// program might, for as long as it lives.
class HeldLock
{
public:
    HeldLock(const QString &records, bool exclusive)
    {
        fd = ::open(QFile::encodeName(records + u'/' + lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
        struct flock request = {};
        request.l_type = exclusive ? F_WRLCK : F_RDLCK;
        request.l_whence = SEEK_SET;
        held = fd >= 0 && ::fcntl(fd, F_SETLK, &request) == 0;
    }
    ~HeldLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held = false;

private:
    int fd = -1;
};

// Empty when the pair is one player's record: "<score>\r\n" and the name
// the saver gives that score. Otherwise what is wrong with it.
QString pairProblem(const Observed &seen, const std::function<QString(int)> &nameFor, int *score)
{
    if (!seen.error.isEmpty())
        return seen.error;
    const QString text = QString::fromLatin1(seen.score);
    bool number = false;
    *score = text.chopped(qMin<qsizetype>(2, text.size())).toInt(&number);
    if (!seen.score.endsWith(crlf) || !number)
        return QStringLiteral("score %1 is not a whole line").arg(QString::fromLatin1(seen.score.toHex(' ')));
    const QByteArray expected = toAnsi(nameFor(*score) + u' ' + QString::number(*score)) + crlf;
    if (seen.holder != expected)
        return QStringLiteral("score %1 beside holder %2").arg(*score).arg(QString::fromLatin1(seen.holder.toHex(' ')));
    return QString();
}

// One game on the real engine with the referee.
struct PlayedGame
{
    explicit PlayedGame(const QString &directory, const QString &referee = refereeProgram)
        : files(placeIn(directory, referee))
    {
    }
    explicit PlayedGame(const connection::RefereeConnection::Place &place) : files(place) { }

    void load(const QString &name)
    {
        services.typedNames.enqueue(name);
        tavola.raise(Tavola::Event::Load);
    }
    // Answers COUNT questions right, each as the referee asked it.
    void playRight(int count)
    {
        for (int i = 0; i < count; ++i) {
            tavola.raise(Tavola::Event::Activate);
            controls.answer = QString::number(
                    valueOf({controls.caption(LabelName::lblNum1).toShort(), controls.caption(LabelName::lblNum2).toShort()}));
            Integer enter = KeyCode::Enter;
            tavola.raise(Tavola::Event::AnswerKeyPress, enter);
        }
    }
    void exitWith(const QString &score)
    {
        playRight(score.toInt());
        services.answers.enqueue(Answer::Yes);
        tavola.raise(Tavola::Event::ExitClick);
    }
    QStringList errorBoxes() const
    {
        QStringList errors = services.prompts();
        errors.removeIf([](const QString &prompt) {
            return !prompt.startsWith(QLatin1String("Non riesco")) && !prompt.startsWith(QLatin1String("Il record della classe"));
        });
        return errors;
    }

    FakeControls controls;
    FakeServices services;
    connection::RefereeConnection files;
    Tavola tavola{controls, services, files};
};

const QStringList players = {
    QStringLiteral("Niccolò"), QStringLiteral("Zoë"),   QStringLiteral("Anna"),  QStringLiteral("Bruno"),
    QStringLiteral("Carla"),   QStringLiteral("Dario"), QStringLiteral("Elena"), QStringLiteral("Fabio"),
};

void seedRecord(const QString &records, int score, const QString &name)
{
    QDir().mkpath(records);
    writeBytes(records + u'/' + scoreName, QByteArray::number(score) + crlf);
    writeBytes(records + u'/' + holderName, toAnsi(name + u' ' + QString::number(score)) + crlf);
}

// A machine's referee as systemd runs one: a socket at PATH whose first
// connection is handed to a referee for RECORDS as its standard input, or,
// with REFUSAL (not null), answered with it and closed. Gives the serving
// process, which ends after that one connection.
pid_t serveOnce(const QString &path, const QString &records, const QByteArray &refusal = QByteArray())
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (!refusal.isNull()) {
            [[maybe_unused]] const ssize_t sent = ::write(connection, refusal.constData(), size_t(refusal.size()));
            ::_exit(0);
        }
        ::dup2(connection, STDIN_FILENO);
        const QByteArray program = QFile::encodeName(refereeProgram);
        const QByteArray directory = QFile::encodeName(records);
        ::execl(program.constData(), program.constData(), "--personale", directory.constData(), nullptr);
        ::_exit(127);
    }
    ::close(listener);
    return pid;
}

} // namespace

class TestRecordFiles : public QObject
{
    Q_OBJECT

private slots:
    // bytes and permissions
    void createsFilesForTheRefereesGroupOnly();
    void readLeavesExistingFilesAlone_data();
    void readLeavesExistingFilesAlone();
    void saveWritesOneLineEach_data();
    void saveWritesOneLineEach();
    void refereeRefusesWhatNoGameSends_data();
    void refereeRefusesWhatNoGameSends();

    // faults, and what a hostile pupil plants or holds
    void faultsChangeNothing_data();
    void faultsChangeNothing();
    void sizeLimitGivesAMessage();
    void overlongRecordIsNotARecord_data();
    void overlongRecordIsNotARecord();
    void heldLockIsWaitedForBriefly_data();
    void heldLockIsWaitedForBriefly();
    void plantedTemporariesAreNeverPutInPlace_data();
    void plantedTemporariesAreNeverPutInPlace();
    void readerInReadOnlyDirectory_data();
    void readerInReadOnlyDirectory();
    void interruptedSaveIsFinishedOrUndone_data();
    void interruptedSaveIsFinishedOrUndone();

    // the engine through the referee
    void engineStoresTheRecord_data();
    void engineStoresTheRecord();
    void engineKeepsABetterRecord_data();
    void engineKeepsABetterRecord();
    void engineReportsAFault_data();
    void engineReportsAFault();
    void missingRefereeIsReported();
    void unreachableClassRecordIsToldOnce_data();
    void unreachableClassRecordIsToldOnce();
    void refereeLostMidGameHandsOver();
    void preparedConnectionStartsTheGame_data();
    void preparedConnectionStartsTheGame();
    void refereeStoresItsOwnCount_data();
    void refereeStoresItsOwnCount();
    void refereeRepliesAreChecked_data();
    void refereeRepliesAreChecked();
    void silentRefereeIsGivenUpAfterTenSeconds();

    // many processes
    void concurrentSaversKeepPairsWhole();
    void killedSaverLeavesAWholeRecord();
};

void TestRecordFiles::createsFilesForTheRefereesGroupOnly()
{
    // Whatever umask the pupil has, the files are the referee's group's alone.
    UmaskGuard umask(0);
    QTemporaryDir root;
    const QString records = root.path() + QStringLiteral("/games/vortalmo");

    const Observed seen = observe(records);
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, QByteArray());
    QCOMPARE(seen.holder, QByteArray());
    QCOMPARE(modeOf(records), 0770);
    for (const QString &name : {scoreName, holderName, lockName}) {
        QVERIFY(S_ISREG(statOf(records + u'/' + name).st_mode));
        QCOMPARE(statOf(records + u'/' + name).st_size, 0);
        QCOMPARE(modeOf(records + u'/' + name), 0660);
    }
    QCOMPARE(save(records, 12, "Anna"), QStringLiteral("stored"));
    QCOMPARE(modeOf(records + u'/' + scoreName), 0660);
    QCOMPARE(modeOf(records + u'/' + holderName), 0660);
    QCOMPARE(leftovers(records), QStringList());
}

void TestRecordFiles::readLeavesExistingFilesAlone_data()
{
    QTest::addColumn<QByteArray>("scoreBytes");
    QTest::addColumn<QByteArray>("holderBytes");
    QTest::newRow("a record") << QByteArray("12\r\n") << QByteArray("Anna\r\n");
    QTest::newRow("empty files") << QByteArray() << QByteArray();
    QTest::newRow("no line end, 8-bit name") << QByteArray("7") << QByteArray("Zo\xEB");
    QTest::newRow("every byte value") << QByteArray("\x00\x01\xFF\r\n", 5) << QByteArray("\x80\x9F\x7F", 3);
    QTest::newRow("4 KiB, the longest record") << QByteArray(4096, '9') << QByteArray(4096, 'x');
}

void TestRecordFiles::readLeavesExistingFilesAlone()
{
    QFETCH(QByteArray, scoreBytes);
    QFETCH(QByteArray, holderBytes);
    QTemporaryDir records;
    const QString score = records.filePath(scoreName);
    const QString holder = records.filePath(holderName);
    QVERIFY(writeBytes(score, scoreBytes));
    QVERIFY(writeBytes(holder, holderBytes));
    for (const QString &path : {score, holder}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    }
    const QStringList before = snapshot(records.path());

    const Observed seen = observe(records.path());
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, scoreBytes);
    QCOMPARE(seen.holder, holderBytes);

    QFile::remove(records.filePath(lockName));
    QCOMPARE(snapshot(records.path()), before);
}

void TestRecordFiles::saveWritesOneLineEach_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("holderBytes");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QByteArray everyByteStored = everyByte;
    for (char &c : everyByteStored) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }

    QTest::newRow("12 by Niccolò") << 12 << QByteArray("Niccol\xF2") << QByteArray::fromHex("4E6963636F6CF20D0A");
    QTest::newRow("no name") << 1 << QByteArray() << QByteArray("\r\n");
    QTest::newRow("every byte value, controls as blanks") << 3 << everyByte << everyByteStored + "\r\n";
    QTest::newRow("the longest name") << 5 << QByteArray(1024, 'z') << QByteArray(1024, 'z') + "\r\n";
}

void TestRecordFiles::saveWritesOneLineEach()
{
    QFETCH(int, score);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, holderBytes);
    QTemporaryDir records;
    const QString scorePath = records.filePath(scoreName);
    const QString holderPath = records.filePath(holderName);
    QVERIFY(writeBytes(scorePath, "0\r\n"));
    QVERIFY(writeBytes(holderPath, "Anna\r\n"));
    const ino_t oldScoreInode = statOf(scorePath).st_ino;

    QCOMPARE(save(records.path(), score, name), QStringLiteral("stored"));
    QCOMPARE(bytesOf(scorePath), QByteArray::number(score) + crlf);
    QCOMPARE(bytesOf(holderPath), holderBytes);
    QVERIFY2(statOf(scorePath).st_ino != oldScoreInode, "a new file is renamed in place, never written over");
    QCOMPARE(leftovers(records.path()), QStringList());
}

void TestRecordFiles::refereeRefusesWhatNoGameSends_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("save before the game") << QByteArray("REGISTRA 4\nLuca")
                                          << QByteArray("ERRORE\n-\nla partita non è ancora iniziata\n");
    QTest::newRow("a score in the save") << QByteArray("INIZIA\nREGISTRA 32767 Luca\n")
                                         << QByteArray("VIA\nERRORE\n-\nmessaggio non valido\n");
    QTest::newRow("question before the game") << QByteArray("DOMANDA\n")
                                              << QByteArray("ERRORE\n-\nla partita non è ancora iniziata\n");
    QTest::newRow("answer before its question") << QByteArray("INIZIA\nRISPOSTA 5\n")
                                                << QByteArray("VIA\nERRORE\n-\nrisposta senza domanda\n");
    QTest::newRow("answers faster than anyone reads")
            << QByteArray("INIZIA\nDOMANDA\nRISPOSTA 1\nRISPOSTA 1\nREGISTRA 4\nLuca")
            << QByteArray("VIA\nDOMANDA * *\nPRESTO 0 0\nPRESTO 0 0\nNON BATTUTO\n");
    QTest::newRow("a second game on one connection") << QByteArray("INIZIA\nINIZIA\n")
                                                     << QByteArray("VIA\nERRORE\n-\nla partita è già iniziata\n");
    QTest::newRow("playing after the save") << QByteArray("INIZIA\nREGISTRA 1\nxDOMANDA\n")
                                            << QByteArray("VIA\nNON BATTUTO\nERRORE\n-\nla partita è finita\n");
    QTest::newRow("name too long") << QByteArray("INIZIA\nREGISTRA 1025\n") + QByteArray(1025, 'z')
                                   << QByteArray("VIA\nERRORE\n-\nil nome è troppo lungo\n");
    QTest::newRow("a line of a megabyte") << QByteArray(1 << 20, 'A')
                                          << QByteArray("ERRORE\n-\nmessaggio troppo lungo\n");
    // No message is longer than 64 bytes: the referee waits for no more.
    QTest::newRow("64 bytes without a line end") << QByteArray(64, 'A') << QByteArray();
    QTest::newRow("65 bytes without a line end") << QByteArray(65, 'A')
                                                 << QByteArray("ERRORE\n-\nmessaggio troppo lungo\n");
    // Whatever ends it: a line of 65 bytes is refused even with its line end.
    QTest::newRow("64 bytes and a line end") << QByteArray(64, 'A') + '\n'
                                             << QByteArray("ERRORE\n-\nmessaggio non valido\n");
    QTest::newRow("65 bytes and a line end") << QByteArray(65, 'A') + '\n'
                                             << QByteArray("ERRORE\n-\nmessaggio troppo lungo\n");
    QTest::newRow("a 500-byte answer and a line end")
            << QByteArray("INIZIA\nDOMANDA\nRISPOSTA ") + QByteArray(491, '1') + '\n'
            << QByteArray("VIA\nDOMANDA * *\nERRORE\n-\nmessaggio troppo lungo\n");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x80\n", 5)
                                    << QByteArray("ERRORE\n-\nmessaggio non valido\n");
    QTest::newRow("gone in the middle of a game") << QByteArray("INIZIA\nDOMANDA\n")
                                                  << QByteArray("VIA\nDOMANDA * *\n");
    QTest::newRow("a name cut short") << QByteArray("INIZIA\nREGISTRA 10\nLuca") << QByteArray("VIA\n");
}

// The real referee, with its answer floor: what no game sends, or sends
// faster than any pupil reads, stores nothing; the session ends with an
// Italian reason; the referee is gone when the game closes its side.
void TestRecordFiles::refereeRefusesWhatNoGameSends()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answer);
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "3\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    QVERIFY(writeBytes(records.filePath(lockName), ""));
    const QStringList before = snapshot(records.path());

    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pair[1], STDIN_FILENO);
        const QByteArray program = QFile::encodeName(QStringLiteral(REAL_REFEREE));
        const QByteArray directory = QFile::encodeName(records.path());
        ::execl(program.constData(), program.constData(), "--personale", directory.constData(), nullptr);
        ::_exit(127);
    }
    ::close(pair[1]);
    // The referee may stop reading before all is sent: what it took is enough.
    ::send(pair[0], sent.constData(), size_t(sent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(pair[0], SHUT_WR);
    QByteArray replies;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pair[0], buffer, sizeof buffer)) > 0;)
        replies.append(buffer, got);
    ::close(pair[0]);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));

    // A question's numbers are the referee's: "*" stands for any.
    const QRegularExpression expected(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(QString::fromUtf8(answer))
                                                        .replace(QStringLiteral("\\*"), QStringLiteral("-?[0-9]+"))));
    QVERIFY2(expected.match(QString::fromUtf8(replies)).hasMatch(), replies.constData());
    QCOMPARE(snapshot(records.path()), before);
}

void TestRecordFiles::faultsChangeNothing_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("victim");        // where the fault is, in the record directory
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("failingFile");   // the FileError's path in the record directory; "" for itself
    QTest::addColumn<QString>("reason");

    const struct
    {
        Operation operation;
        const char *name;
    } operations[] = {{Operation::Read, "read"}, {Operation::Save, "save"}};
    for (const auto &[operation, name] : operations) {
        auto row = [name](const char *fault) -> QTestData & { return QTest::addRow("%s, %s", fault, name); };
        row("directory") << Fault::Directory << scoreName << operation << scoreName << isDirectory;
        row("fifo") << Fault::Fifo << scoreName << operation << scoreName << notRegular;
        row("symlink") << Fault::Symlink << scoreName << operation << scoreName << isSymlink;
        row("dangling symlink") << Fault::DanglingSymlink << scoreName << operation << scoreName << isSymlink;
        row("holder is a fifo") << Fault::Fifo << holderName << operation << holderName << notRegular;
        row("under a regular file") << Fault::UnderRegularFile << scoreName << operation << QString() << notDirectory;
        row("lock file is a directory") << Fault::Directory << lockName << operation << lockName << isDirectory;
        row("lock file is a fifo") << Fault::Fifo << lockName << operation << lockName << notRegular;
        row("lock file is a symlink") << Fault::Symlink << lockName << operation << lockName << isSymlink;
    }

    // Rows that root passes through unless the immutable flag works.
    QTest::newRow("read-only, create a missing file")
            << Fault::ReadOnly << scoreName << Operation::Read << scoreName << denied;
    QTest::newRow("read-only, save") << Fault::ReadOnly << scoreName << Operation::Save << scoreName << denied;
    QTest::newRow("read-only without lock file, save")
            << Fault::ReadOnly << lockName << Operation::Save << lockName << denied;
}

// A fault in place of a record or of the lock file: the referee answers with
// the file and an Italian reason, and nothing anywhere changes: not the
// other record, not what a symlink points to, and no temporary is left.
void TestRecordFiles::faultsChangeNothing()
{
    QFETCH(Fault, fault);
    QFETCH(QString, victim);
    QFETCH(Operation, operation);
    QFETCH(QString, failingFile);
    QFETCH(QString, reason);

    QTemporaryDir root;
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(writeBytes(outside + QStringLiteral("/target.txt"), "fuori\r\n"));

    QString records = root.filePath(QStringLiteral("vortalmo"));
    if (fault == Fault::UnderRegularFile) {
        QVERIFY(writeBytes(root.filePath(QStringLiteral("file")), "un file\r\n"));
        records = root.filePath(QStringLiteral("file/vortalmo"));
    } else {
        QVERIFY(QDir().mkdir(records));
        if (victim != holderName)
            QVERIFY(writeBytes(records + u'/' + holderName, "Anna\r\n"));
        if (victim != scoreName || (fault == Fault::ReadOnly && operation == Operation::Save))
            QVERIFY(writeBytes(records + u'/' + scoreName, "30\r\n"));
        if (victim != lockName)
            QVERIFY(writeBytes(records + u'/' + lockName, QByteArray()));
    }
    const QByteArray victimPath = QFile::encodeName(records + u'/' + victim);
    switch (fault) {
    case Fault::Directory:
        QVERIFY(QDir().mkdir(records + u'/' + victim));
        break;
    case Fault::Fifo:
        QCOMPARE(::mkfifo(victimPath.constData(), 0666), 0);
        break;
    case Fault::Symlink:
        QVERIFY(QFile::link(outside + QStringLiteral("/target.txt"), records + u'/' + victim));
        break;
    case Fault::DanglingSymlink:
        QVERIFY(QFile::link(outside + QStringLiteral("/absent.txt"), records + u'/' + victim));
        break;
    case Fault::UnderRegularFile:
    case Fault::ReadOnly:
        break;
    }
    ReadOnlyDirectory readOnly(records);
    if (fault == Fault::ReadOnly && !readOnly.apply())
        QSKIP(readOnlySkip);
    const QStringList before = snapshot(root.path());

    const QString answer = operation == Operation::Read ? observe(records).error : save(records, 31, "Bruno");
    QCOMPARE(answer, (failingFile.isEmpty() ? records : records + u'/' + failingFile) + QStringLiteral(": ") + reason);
    QCOMPARE(snapshot(root.path()), before);
}

// Under a file-size limit a save fails with a message, like on a full disk,
// instead of killing the referee or the game; the old record stays whole.
void TestRecordFiles::sizeLimitGivesAMessage()
{
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "30\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    PlayedGame game(records.path());

    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 8; // room for the score, not for the name
    // The game, and so the referee it starts, runs with SIGXFSZ at its
    // default: the referee itself must ignore it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    game.load(QStringLiteral("Bruno con un nome lungo"));
    game.exitWith(QStringLiteral("31"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY2(game.errorBoxes().constFirst().endsWith(records.filePath(holderName) + QStringLiteral(": file troppo grande")),
             qPrintable(game.errorBoxes().constFirst()));
    QVERIFY(!game.services.prompts().contains(stored));
    QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("30\r\n"));
    QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Anna\r\n"));
    QCOMPARE(leftovers(records.path()), QStringList());
}

void TestRecordFiles::overlongRecordIsNotARecord_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<qint64>("sparseSize"); // a sparse file of this size, or 0
    QTest::addColumn<QByteArray>("bytes");  // otherwise these bytes
    QTest::newRow("20 GB sparse score") << scoreName << qint64(20) * 1000 * 1000 * 1000 << QByteArray();
    QTest::newRow("one byte too many") << scoreName << qint64(0) << QByteArray(4097, '9');
    QTest::newRow("16 MB of 9s") << scoreName << qint64(0) << QByteArray(16 << 20, '9');
    QTest::newRow("20 GB sparse holder") << holderName << qint64(20) * 1000 * 1000 * 1000 << QByteArray();
}

// A file longer than any record is read no further than a few KiB: the game
// says so and goes on with no record, and a better score replaces it.
void TestRecordFiles::overlongRecordIsNotARecord()
{
    QFETCH(QString, victim);
    QFETCH(qint64, sparseSize);
    QFETCH(QByteArray, bytes);
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "3\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    QVERIFY(writeBytes(records.filePath(victim), bytes));
    if (sparseSize)
        QVERIFY(QFile::resize(records.filePath(victim), sparseSize));

    PlayedGame game(records.path());
    game.load(QStringLiteral("Carla"));
    QCOMPARE(game.errorBoxes(), QStringList{QStringLiteral("Non riesco a leggere il record.\n\n") + records.filePath(victim)
                                            + QStringLiteral(": ") + tooLong});
    QCOMPARE(game.controls.caption(LabelName::lblpunti), QString());
    QCOMPARE(game.controls.caption(LabelName::lblnome), QString());

    game.exitWith(QStringLiteral("1"));
    const bool scoreWasTooLong = victim == scoreName;
    QCOMPARE(game.services.prompts().contains(stored), scoreWasTooLong);
    if (scoreWasTooLong) {
        QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("1\r\n"));
        QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Carla\r\n"));
    }
}

void TestRecordFiles::heldLockIsWaitedForBriefly_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<bool>("readable");
    QTest::newRow("a reader holds it") << false << true;
    QTest::newRow("a writer holds it") << true << false;
}

// Somebody holds the lock and never lets go: the game waits a few seconds,
// says so, and goes on; a save keeps the old record and claims nothing.
void TestRecordFiles::heldLockIsWaitedForBriefly()
{
    QFETCH(bool, exclusive);
    QFETCH(bool, readable);
    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), "30\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    HeldLock holder(records.path(), exclusive);
    QVERIFY(holder.held);
    const QString busyText = records.filePath(lockName) + QStringLiteral(": ") + busy;

    PlayedGame game(records.path());
    game.load(QStringLiteral("Carla"));
    if (readable) {
        QCOMPARE(game.errorBoxes(), QStringList());
        QCOMPARE(game.controls.caption(LabelName::lblpunti), QStringLiteral("30\r\n"));
    } else {
        QCOMPARE(game.errorBoxes().size(), 1);
        QVERIFY2(game.errorBoxes().constFirst().endsWith(busyText), qPrintable(game.errorBoxes().constFirst()));
        QCOMPARE(game.controls.caption(LabelName::lblpunti), QString());
    }
    game.services.boxes.clear();
    game.exitWith(QStringLiteral("31"));
    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY2(game.errorBoxes().constFirst().endsWith(busyText), qPrintable(game.errorBoxes().constFirst()));
    QVERIFY(!game.services.prompts().contains(stored));
    QVERIFY(game.tavola.hasEnded());
    QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("30\r\n"));
}

void TestRecordFiles::plantedTemporariesAreNeverPutInPlace_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<Fault>("fault");
    const QString holderTemporary = QStringLiteral(".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt");
    const QString lockTemporary = QStringLiteral(".dasmino.lock.nuovo-Ab12Cd+dasmino.txt");
    QTest::newRow("fifo as a holder temporary") << holderTemporary << Fault::Fifo;
    QTest::newRow("symlink as a holder temporary") << holderTemporary << Fault::Symlink;
    QTest::newRow("directory as a holder temporary") << holderTemporary << Fault::Directory;
    QTest::newRow("a temporary for the lock file") << lockTemporary << Fault::ReadOnly; // a plain file
}

// Entries named like the temporaries of an interrupted save, planted by
// hand: none is ever renamed over a record or the lock file, and the
// record keeps working.
void TestRecordFiles::plantedTemporariesAreNeverPutInPlace()
{
    QFETCH(QString, planted);
    QFETCH(Fault, fault);
    QTemporaryDir root;
    const QString records = root.filePath(QStringLiteral("vortalmo"));
    const QString outside = root.filePath(QStringLiteral("target.txt"));
    seedRecord(records, 30, QStringLiteral("Anna"));
    QVERIFY(writeBytes(outside, "fuori\r\n"));
    QVERIFY(writeBytes(records + u'/' + lockName, QByteArray()));
    const QString plantedPath = records + u'/' + planted;
    switch (fault) {
    case Fault::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(plantedPath).constData(), 0666), 0);
        break;
    case Fault::Symlink:
        QVERIFY(QFile::link(outside, plantedPath));
        break;
    case Fault::Directory:
        QVERIFY(QDir().mkdir(plantedPath));
        break;
    default:
        QVERIFY(writeBytes(plantedPath, "not a lock\r\n"));
        break;
    }

    const Observed seen = observe(records);
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.holder, QByteArray("Anna 30\r\n"));
    QCOMPARE(save(records, 31, "Bruno"), QStringLiteral("stored"));
    QCOMPARE(observe(records).holder, QByteArray("Bruno\r\n"));
    QCOMPARE(save(records, 32, "Carla"), QStringLiteral("stored"));
    QCOMPARE(observe(records).holder, QByteArray("Carla\r\n"));
    QVERIFY(S_ISREG(statOf(records + u'/' + holderName).st_mode));
    QVERIFY(S_ISREG(statOf(records + u'/' + lockName).st_mode));
    QCOMPARE(statOf(records + u'/' + lockName).st_size, 0);
    QCOMPARE(bytesOf(outside), QByteArray("fuori\r\n"));
}

void TestRecordFiles::readerInReadOnlyDirectory_data()
{
    QTest::addColumn<bool>("hasLockFile");
    QTest::addColumn<QString>("refused"); // the file the save fails on
    QTest::newRow("with its lock file") << true << scoreName;
    QTest::newRow("without a lock file") << false << lockName;
}

// Nobody can write there, but the record is still shown, and a better
// score is refused with a message instead of being lost silently.
void TestRecordFiles::readerInReadOnlyDirectory()
{
    QFETCH(bool, hasLockFile);
    QFETCH(QString, refused);
    QTemporaryDir root;
    const QString records = root.filePath(QStringLiteral("vortalmo"));
    seedRecord(records, 30, QStringLiteral("Anna"));
    if (hasLockFile)
        QVERIFY(writeBytes(records + u'/' + lockName, QByteArray()));
    ReadOnlyDirectory readOnly(records);
    if (!readOnly.apply())
        QSKIP(readOnlySkip);
    const QStringList before = snapshot(root.path());

    const Observed seen = observe(records);
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, QByteArray("30\r\n"));
    QCOMPARE(seen.holder, QByteArray("Anna 30\r\n"));

    PlayedGame game(records);
    game.load(QStringLiteral("Carla"));
    QCOMPARE(game.errorBoxes(), QStringList());
    QVERIFY(game.controls.caption(LabelName::lblnome).startsWith(QLatin1String("Anna 30")));
    game.exitWith(QStringLiteral("31"));
    QVERIFY(!game.services.prompts().contains(stored));
    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY2(game.errorBoxes().constFirst().endsWith(records + u'/' + refused + QStringLiteral(": ") + denied),
             qPrintable(game.errorBoxes().constFirst()));
    QCOMPARE(snapshot(root.path()), before);
}

void TestRecordFiles::interruptedSaveIsFinishedOrUndone_data()
{
    // What a referee saving "31" by Bruno over "30" by Anna leaves when killed.
    QTest::addColumn<QByteArray>("scoreOnDisk");
    QTest::addColumn<QByteArray>("firstTemporary");   // its content, or null for none
    QTest::addColumn<QByteArray>("followerTemporary"); // idem
    QTest::addColumn<bool>("writer"); // the next one to come saves (a lower score) rather than reads
    QTest::addColumn<QByteArray>("holderAfter");
    QTest::addColumn<bool>("cleared"); // the temporaries are gone
    QTest::newRow("while writing the score") << QByteArray("30\r\n") << QByteArray("3") << QByteArray() << true
                                             << QByteArray("Anna\r\n") << true;
    QTest::newRow("while writing the holder") << QByteArray("30\r\n") << QByteArray("31\r\n") << QByteArray("Bru")
                                              << true << QByteArray("Anna\r\n") << true;
    QTest::newRow("before the renames, then a reader") << QByteArray("30\r\n") << QByteArray("31\r\n")
                                                       << QByteArray("Bruno\r\n") << false << QByteArray("Anna\r\n")
                                                       << false;
    QTest::newRow("before the renames, then a writer") << QByteArray("30\r\n") << QByteArray("31\r\n")
                                                       << QByteArray("Bruno\r\n") << true << QByteArray("Anna\r\n")
                                                       << true;
    QTest::newRow("between the renames, then a reader") << QByteArray("31\r\n") << QByteArray()
                                                        << QByteArray("Bruno\r\n") << false << QByteArray("Bruno\r\n")
                                                        << true;
    QTest::newRow("between the renames, then a writer") << QByteArray("31\r\n") << QByteArray()
                                                        << QByteArray("Bruno\r\n") << true << QByteArray("Bruno\r\n")
                                                        << true;
}

// The temporaries' names tell the next referee whether the dead one's save
// was committed (the score renamed): then the holder is put in place;
// otherwise the temporaries are thrown away.
void TestRecordFiles::interruptedSaveIsFinishedOrUndone()
{
    QFETCH(QByteArray, scoreOnDisk);
    QFETCH(QByteArray, firstTemporary);
    QFETCH(QByteArray, followerTemporary);
    QFETCH(bool, writer);
    QFETCH(QByteArray, holderAfter);
    QFETCH(bool, cleared);

    QTemporaryDir records;
    QVERIFY(writeBytes(records.filePath(scoreName), scoreOnDisk));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    if (!firstTemporary.isNull())
        QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-Ab12Cd")), firstTemporary));
    if (!followerTemporary.isNull())
        QVERIFY(writeBytes(records.filePath(QStringLiteral(".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt")),
                           followerTemporary));
    // another save's leftovers, and files that only look like ours
    QVERIFY(writeBytes(records.filePath(QStringLiteral(".ndasmino.txt.nuovo-Zz99Zz+dasmino.txt")), "Carla\r\n"));
    QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-Zz99Zz")), "40\r\n"));
    QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-short")), "mine\r\n"));
    QVERIFY(writeBytes(records.filePath(QStringLiteral("notes.nuovo-Ab12Cd")), "mine\r\n"));

    const QStringList left = leftovers(records.path());

    // A reader finishes a committed save, through the writer's lock, but
    // leaves the rest to the next writer.
    if (writer)
        QCOMPARE(save(records.path(), 1, "Dario"), QStringLiteral("kept"));
    const Observed seen = observe(records.path());
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, scoreOnDisk);
    QCOMPARE(seen.holder, holderAfter);
    QCOMPARE(leftovers(records.path()), cleared ? QStringList() : left);
    QVERIFY(QFile::exists(records.filePath(QStringLiteral("notes.nuovo-Ab12Cd"))));
}

void TestRecordFiles::engineStoresTheRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QByteArray>("scoreBytes");
    QTest::addColumn<QByteArray>("holderBytes");
    QTest::newRow("Niccolò, 12") << QStringLiteral("Niccolò") << QStringLiteral("12") << QByteArray("\x31\x32\x0D\x0A")
                                 << QByteArray::fromHex("4E6963636F6CF20D0A");
    QTest::newRow("no name") << QString() << QStringLiteral("7") << QByteArray("7\r\n") << QByteArray("\r\n");
    QTest::newRow("beyond Windows-1252") << QStringLiteral("€ Łukasz") << QStringLiteral("305")
                                         << QByteArray("305\r\n") << QByteArray("\x80 ?ukasz\r\n");
    // A name pasted with line breaks or escape codes must not break the
    // file's one line.
    QTest::newRow("control characters") << QStringLiteral("Anna\r\nBruno\x1b[31m\x7f\t") << QStringLiteral("9")
                                        << QByteArray("9\r\n") << QByteArray("Anna  Bruno [31m  \r\n");
}

// The first game on the machine creates the directory and the two files
// empty, and its Exit stores the pair, one line each.
void TestRecordFiles::engineStoresTheRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, score);
    QFETCH(QByteArray, scoreBytes);
    QFETCH(QByteArray, holderBytes);
    QTemporaryDir root;
    const QString records = root.filePath(QStringLiteral("vortalmo"));

    PlayedGame game(records);
    game.load(name);
    QCOMPARE(game.errorBoxes(), QStringList());
    QCOMPARE(bytesOf(records + u'/' + scoreName), QByteArray());
    QCOMPARE(bytesOf(records + u'/' + holderName), QByteArray());

    game.exitWith(score);
    QCOMPARE(game.errorBoxes(), QStringList());
    QVERIFY(game.services.prompts().contains(stored));
    QVERIFY(game.tavola.hasEnded());
    QCOMPARE(bytesOf(records + u'/' + scoreName), scoreBytes);
    QCOMPARE(bytesOf(records + u'/' + holderName), holderBytes);
    QCOMPARE(modeOf(records + u'/' + scoreName), 0660);
    QCOMPARE(modeOf(records + u'/' + holderName), 0660);
    QCOMPARE(leftovers(records), QStringList());
}

void TestRecordFiles::engineKeepsABetterRecord_data()
{
    QTest::addColumn<QByteArray>("onDisk");    // when the game starts
    QTest::addColumn<QByteArray>("meanwhile"); // stored by another player during the game, if any
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("storesIt");
    QTest::newRow("lower") << QByteArray("30\r\n") << QByteArray() << QStringLiteral("12") << false;
    QTest::newRow("equal") << QByteArray("30\r\n") << QByteArray() << QStringLiteral("30") << false;
    QTest::newRow("higher") << QByteArray("30\r\n") << QByteArray() << QStringLiteral("31") << true;
    QTest::newRow("beaten meanwhile") << QByteArray("10\r\n") << QByteArray("20\r\n") << QStringLiteral("15") << false;
    QTest::newRow("still higher") << QByteArray("10\r\n") << QByteArray("20\r\n") << QStringLiteral("25") << true;
}

void TestRecordFiles::engineKeepsABetterRecord()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, score);
    QFETCH(bool, storesIt);
    QTemporaryDir records;
    const QString scorePath = records.filePath(scoreName);
    const QString holderPath = records.filePath(holderName);
    QVERIFY(writeBytes(scorePath, onDisk));
    QVERIFY(writeBytes(holderPath, "Anna\r\n"));

    PlayedGame game(records.path());
    game.load(QStringLiteral("Carla"));
    if (!meanwhile.isEmpty())
        QCOMPARE(save(records.path(), meanwhile.trimmed().toInt(), "Bruno"), QStringLiteral("stored"));
    const QStringList before = snapshot(records.path());
    game.exitWith(score);

    QCOMPARE(game.errorBoxes(), QStringList());
    QCOMPARE(game.services.prompts().contains(stored), storesIt);
    if (storesIt) {
        QCOMPARE(bytesOf(scorePath), score.toLatin1() + crlf);
        QCOMPARE(bytesOf(holderPath), QByteArray("Carla\r\n"));
    } else {
        QCOMPARE(snapshot(records.path()), before); // not even rewritten the same
    }
}

void TestRecordFiles::engineReportsAFault_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("score file is a directory") << scoreName << Fault::Directory << isDirectory;
    QTest::newRow("holder file is a directory") << holderName << Fault::Directory << isDirectory;
    QTest::newRow("holder file is a symlink") << holderName << Fault::Symlink << isSymlink;
    QTest::newRow("score file is a fifo") << scoreName << Fault::Fifo << notRegular;
}

// A fault in place of a record file: the game says so in Italian, naming
// the file, never claims to have stored the record, and leaves the rest of
// the pair and anything outside as they were.
void TestRecordFiles::engineReportsAFault()
{
    QFETCH(QString, victim);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString records = root.filePath(QStringLiteral("vortalmo"));
    const QString outside = root.filePath(QStringLiteral("target.txt"));
    QVERIFY(QDir().mkdir(records));
    QVERIFY(writeBytes(outside, "fuori\r\n"));
    QVERIFY(writeBytes(records + u'/' + (victim == scoreName ? holderName : scoreName), "30\r\n"));
    const QString victimPath = records + u'/' + victim;
    if (fault == Fault::Directory)
        QVERIFY(QDir().mkdir(victimPath));
    else if (fault == Fault::Symlink)
        QVERIFY(QFile::link(outside, victimPath));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(victimPath).constData(), 0666), 0);
    const QStringList before = snapshot(root.path());

    PlayedGame game(records);
    game.load(QStringLiteral("Carla"));
    game.exitWith(QStringLiteral("31"));

    const QString named = records + u'/' + victim + QStringLiteral(": ") + reason;
    const QStringList errors = game.errorBoxes();
    QCOMPARE(errors.size(), 2); // reading at the start, saving at the end
    for (const QString &error : errors)
        QVERIFY2(error.endsWith(named), qPrintable(error));
    QVERIFY(errors.constLast().startsWith(QLatin1String("Non riesco a registrare il record")));
    QVERIFY(!game.services.prompts().contains(stored));
    QFile::remove(records + u'/' + lockName);
    QCOMPARE(snapshot(root.path()), before);
}

// Without its referee the game says why there is no record, and why it
// cannot ask a question, and ends storing nothing.
void TestRecordFiles::missingRefereeIsReported()
{
    QTemporaryDir records;
    const QString absent = records.filePath(QStringLiteral("absent-referee"));
    PlayedGame game(records.path(), absent);
    game.load(QStringLiteral("Carla"));
    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY2(game.errorBoxes().constFirst().endsWith(absent + QStringLiteral(": l'arbitro del gioco non è installato")),
             qPrintable(game.errorBoxes().constFirst()));
    QVERIFY(!game.tavola.hasEnded());
    game.tavola.raise(Tavola::Event::Activate);
    QVERIFY(game.services.prompts().constLast().startsWith(QStringLiteral("Non posso fare domande senza l'arbitro")));
    QVERIFY(game.tavola.hasEnded());
    QCOMPARE(QDir(records.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// A referee that never answers costs the game ten seconds, not more: a wait
// in real time, as the wait is the behaviour. The stand-in referee is a
// socket that takes the connection and never reads it; it is closed after
// the test, so a wait with no bound would still end at the test's timeout.
void TestRecordFiles::silentRefereeIsGivenUpAfterTenSeconds()
{
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 4), 0);

    connection::RefereeConnection files({socketPath, refereeProgram, root.filePath(QStringLiteral("mine"))});
    QElapsedTimer waited;
    waited.start();
    files.startGame();
    const double seconds = waited.elapsed() / 1000.0;
    ::close(listener);
    const QString notice = files.takeNotice();
    QVERIFY2(notice.contains(socketPath + QStringLiteral(": non risponde")), qPrintable(notice));
    QVERIFY2(seconds >= 9.9, qPrintable(QStringLiteral("gave up after %1 s").arg(seconds)));
    QVERIFY2(seconds < 15.0, qPrintable(QStringLiteral("gave up only after %1 s").arg(seconds)));
    // and the player's own referee took over
    QCOMPARE(files.readRecord().score, QByteArray());
}

// Eight players save at once, round after round, each with scores of its
// own that keep beating one another, while a reader watches: every pair it
// sees belongs to one player, and the record never goes down.
void TestRecordFiles::concurrentSaversKeepPairsWhole()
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
void TestRecordFiles::killedSaverLeavesAWholeRecord()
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

// The class's record out of reach, for whatever reason: the game says so
// once, in Italian, and plays on with the player's own record.
void TestRecordFiles::unreachableClassRecordIsToldOnce_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no referee on the machine") << false << QByteArray() << "file o directory inesistente";
    QTest::newRow("too many games of this pupil")
            << true << QByteArray("ERRORE\n-\nhai già 4 partite aperte: chiudine una\n")
            << "hai già 4 partite aperte: chiudine una";
    // systemd closes a connection past the socket's MaxConnections.
    QTest::newRow("too many games on the machine") << true << QByteArray("") << "ha chiuso la comunicazione";
    QTest::newRow("a referee that talks nonsense") << true << QByteArray("\n") << "ha dato una risposta incomprensibile";
}

void TestRecordFiles::unreachableClassRecordIsToldOnce()
{
    QFETCH(bool, listening);
    QFETCH(QByteArray, refusal);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const QString personal = root.filePath(QStringLiteral("mine"));
    seedRecord(personal, 4, QStringLiteral("Zoe"));
    const pid_t server = listening ? serveOnce(socketPath, root.filePath(QStringLiteral("class")), refusal) : -1;
    QVERIFY(!listening || server > 0);

    PlayedGame game(connection::RefereeConnection::Place{socketPath, refereeProgram, personal});
    game.load(QStringLiteral("Anna"));
    game.tavola.raise(Tavola::Event::Activate);
    game.exitWith(QStringLiteral("5"));
    if (server > 0)
        ::waitpid(server, nullptr, 0);

    const QStringList warnings = game.errorBoxes();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(QStringLiteral("Non riesco a raggiungere il record della classe (") + socketPath
                                    + QStringLiteral(": ") + reason + u')'),
             qPrintable(warnings[0]));
    QVERIFY(warnings[0].contains(personal));
    QCOMPARE(game.controls.caption(LabelName::lblpunti), QStringLiteral("4\r\n"));
    QVERIFY(game.services.prompts().contains(stored));
    QCOMPARE(bytesOf(personal + u'/' + scoreName), QByteArray("5\r\n"));
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("class/dasmino.txt"))));
}

// The machine's referee goes away in the middle of a game (an upgrade, an
// administrator): the player is told once, the answer in flight counts for
// nothing, and the game goes on with the player's own referee, showing its
// record and its count.
void TestRecordFiles::refereeLostMidGameHandsOver()
{
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const QString personal = root.filePath(QStringLiteral("mine"));
    seedRecord(personal, 1, QStringLiteral("Zoe"));
    const pid_t server = serveOnce(socketPath, root.filePath(QStringLiteral("class")));
    QVERIFY(server > 0);
    PlayedGame game(connection::RefereeConnection::Place{socketPath, refereeProgram, personal});
    game.load(QStringLiteral("Anna"));
    QCOMPARE(game.errorBoxes(), QStringList());
    QCOMPARE(game.controls.caption(LabelName::lblpunti), QString());
    game.playRight(1);
    game.tavola.raise(Tavola::Event::Activate);

    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    game.controls.answer = QStringLiteral("1");
    Integer enter = KeyCode::Enter;
    game.tavola.raise(Tavola::Event::AnswerKeyPress, enter);
    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY(game.errorBoxes()[0].startsWith(QStringLiteral("Il record della classe non risponde più (")));
    QVERIFY(game.errorBoxes()[0].contains(personal));
    QCOMPARE(game.controls.caption(LabelName::lblpunti), QStringLiteral("1\r\n"));
    QCOMPARE(game.controls.caption(LabelName::lblnome), QStringLiteral("Zoe 1\r\n"));
    QCOMPARE(game.controls.caption(LabelName::lblScore), QStringLiteral("0"));
    QCOMPARE(game.controls.caption(LabelName::lblScore2), QStringLiteral("0"));
    QVERIFY(game.controls.nextEnabled);
    QVERIFY(!game.tavola.hasEnded());

    game.exitWith(QStringLiteral("2"));
    QCOMPARE(game.errorBoxes().size(), 1);
    QCOMPARE(bytesOf(personal + u'/' + scoreName), QByteArray("2\r\n"));
}

// The referee stores the right answers it counted, and says so in the
// history with the caller's account; wrong answers count for nothing.
void TestRecordFiles::refereeStoresItsOwnCount_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::newRow("three right") << 3 << 0;
    QTest::newRow("two right among three wrong") << 2 << 3;
    QTest::newRow("wrong only") << 0 << 2;
}

void TestRecordFiles::refereeStoresItsOwnCount()
{
    QFETCH(int, right);
    QFETCH(int, wrong);
    QTemporaryDir records;
    connection::RefereeConnection files(placeIn(records.path()));
    files.startGame();
    for (int i = 0; i < right + wrong; ++i) {
        // The wrong ones first, so that the right count is not the number
        // of the last answer.
        const int value = valueOf(files.nextQuestion());
        files.judge(QString::number(i < wrong ? value + 1 : value));
    }
    QCOMPARE(files.saveRecord("Carla"), right > 0);

    if (right > 0)
        QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray::number(right) + crlf);
    else
        QVERIFY(!QFile::exists(records.filePath(scoreName)));
    const struct passwd *account = ::getpwuid(::geteuid());
    QVERIFY(account);
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t%1\\t%2\\tCarla\\n$")
                                          .arg(right)
                                          .arg(QRegularExpression::escape(QString::fromLocal8Bit(account->pw_name))));
    const QString history = QString::fromLatin1(files.history());
    if (right > 0)
        QVERIFY2(line.match(history).hasMatch(), qPrintable(history));
    else
        QCOMPARE(history, QString());
}

// What a referee answers is checked before the game shows it: a question
// or a verdict outside what the rules can give is refused, and the game
// is told the referee talks nonsense.
void TestRecordFiles::refereeRepliesAreChecked_data()
{
    QTest::addColumn<QByteArray>("question"); // the referee's reply to DOMANDA
    QTest::addColumn<QByteArray>("verdict");  // and to RISPOSTA
    QTest::addColumn<QString>("refusal");     // the reason given, "" when taken
    const QString badQuestion = QStringLiteral("ha dato una domanda incomprensibile");
    const QString badVerdict = QStringLiteral("ha dato un giudizio incomprensibile");
    const QByteArray right = "ESATTO 1 1 0";
    QTest::newRow("12^2") << QByteArray("DOMANDA 12 2") << right << QString();
    QTest::newRow("-12^2") << QByteArray("DOMANDA -12 2") << right << QString();
    QTest::newRow("13^2") << QByteArray("DOMANDA 13 2") << right << badQuestion;
    QTest::newRow("-13^2") << QByteArray("DOMANDA -13 2") << right << badQuestion;
    QTest::newRow("2^0") << QByteArray("DOMANDA 2 0") << right << QString();
    QTest::newRow("2^9") << QByteArray("DOMANDA 2 9") << right << QString();
    QTest::newRow("2^10") << QByteArray("DOMANDA 2 10") << right << badQuestion;
    QTest::newRow("2^-1") << QByteArray("DOMANDA 2 -1") << right << badQuestion;
    const QByteArray question = "DOMANDA 2 9";
    QTest::newRow("praise 3") << question << QByteArray("ESATTO 3 1 0") << QString();
    QTest::newRow("praise 0") << question << QByteArray("ESATTO 0 1 0") << badVerdict;
    QTest::newRow("praise 4") << question << QByteArray("ESATTO 4 1 0") << badVerdict;
    QTest::newRow("expected 512") << question << QByteArray("SBAGLIATO 512 0 1") << QString();
    QTest::newRow("expected -512") << question << QByteArray("SBAGLIATO -512 0 1") << QString();
    QTest::newRow("expected 513") << question << QByteArray("SBAGLIATO 513 0 1") << badVerdict;
    QTest::newRow("expected -513") << question << QByteArray("SBAGLIATO -513 0 1") << badVerdict;
    QTest::newRow("counts at the largest") << question << QByteArray("TEMPO 32766 1") << QString();
    QTest::newRow("counts past the largest") << question << QByteArray("TEMPO 32767 1") << badVerdict;
    QTest::newRow("a negative count") << question << QByteArray("PRESTO -1 0") << badVerdict;
}

void TestRecordFiles::refereeRepliesAreChecked()
{
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, verdict);
    QFETCH(QString, refusal);
    // A referee of the test's own: it answers each request with its line,
    // on the socket that is its standard input.
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("referee"));
    QVERIFY(writeBytes(program, "#!/bin/sh\nexec >&0\nwhile read -r request rest; do\n    case $request in\n"
                                "    INIZIA) echo VIA ;;\n    DOMANDA) echo '" + question + "' ;;\n"
                                "    RISPOSTA) echo '" + verdict + "' ;;\n    *) exit 0 ;;\n    esac\ndone\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    connection::RefereeConnection files(placeIn(root.filePath(QStringLiteral("records")), program));
    files.startGame();
    QString seen;
    try {
        const PosedQuestion posed = files.nextQuestion();
        const QList<QByteArray> words = question.split(' ');
        QCOMPARE(int(posed.base), words[1].toInt());
        QCOMPARE(int(posed.exponent), words[2].toInt());
        const Verdict judged = files.judge(QStringLiteral("512"));
        const QList<QByteArray> parts = verdict.split(' ');
        QCOMPARE(int(judged.right), parts[parts.size() - 2].toInt());
        QCOMPARE(int(judged.wrong), parts[parts.size() - 1].toInt());
        if (judged.outcome == Verdict::Outcome::Right)
            QCOMPARE(judged.praise, parts[1].toInt());
        else if (judged.outcome == Verdict::Outcome::Wrong)
            QCOMPARE(int(judged.expected), parts[1].toInt());
    } catch (const FileError &error) {
        seen = error.reason;
    }
    QCOMPARE(seen, refusal);
}

// The game connects while the name prompt is up, so that systemd starts the
// referee meanwhile: the game begins on that connection, the one the
// machine serves; one that went away meanwhile is replaced by a fresh try.
void TestRecordFiles::preparedConnectionStartsTheGame_data()
{
    QTest::addColumn<bool>("goneMeanwhile");
    QTest::addColumn<QString>("notice");
    QTest::newRow("still there") << false << QString();
    QTest::newRow("gone while the name was typed") << true << "il servizio del record non è attivo";
}

void TestRecordFiles::preparedConnectionStartsTheGame()
{
    QFETCH(bool, goneMeanwhile);
    QFETCH(QString, notice);
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const QString classRecords = root.filePath(QStringLiteral("class"));
    seedRecord(classRecords, 6, QStringLiteral("Luca"));
    // It serves one connection only: a second one would find nobody.
    const pid_t server = serveOnce(socketPath, classRecords);
    QVERIFY(server > 0);
    QString told;
    StoredRecord record;
    {
        connection::RefereeConnection referee({socketPath, refereeProgram, root.filePath(QStringLiteral("mine"))});
        referee.prepare();
        if (goneMeanwhile) {
            ::kill(server, SIGKILL);
            ::waitpid(server, nullptr, 0);
        }
        referee.startGame();
        told = referee.takeNotice();
        record = referee.readRecord();
    }
    if (!goneMeanwhile)
        ::waitpid(server, nullptr, 0); // its referee ended with the connection
    if (notice.isEmpty()) {
        QCOMPARE(told, QString());
        QCOMPARE(record.score, QByteArray("6\r\n"));
    } else {
        QVERIFY2(told.contains(notice), qPrintable(told));
        QCOMPARE(record.score, QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
