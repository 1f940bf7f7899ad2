// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files on disk through PosixRecordFiles: the bytes and the
// permissions, the faults, the engine storing a record through it, and many
// players saving at once, some of them killed halfway.
#include "fakes.h"
#include "recordfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

enum class Fault { Directory, Fifo, Symlink, DanglingSymlink, UnderRegularFile, ReadOnly };
enum class Operation { Ensure, Read, Replace, LockShared, LockExclusive };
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

const QString stored = QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"");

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

// Whether another process would be refused the lock of this type: it asks
// the kernel with F_GETLK from a forked child.
int otherProcessConflicts(const QString &lockPath, short type)
{
    const QByteArray path = QFile::encodeName(lockPath);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        struct flock probe = {};
        probe.l_type = type;
        probe.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &probe) != 0)
            ::_exit(2);
        ::_exit(probe.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The record as a shared-lock reader sees it, or the FileError as text.
struct Observed
{
    QByteArray score;
    QByteArray holder;
    QString error;
};

Observed observe(const QString &records)
{
    PosixRecordFiles files(records);
    Observed seen;
    try {
        files.lock(records, false);
        seen.score = files.readFile(records + u'/' + scoreName);
        seen.holder = files.readFile(records + u'/' + holderName);
    } catch (const FileError &error) {
        seen.error = error.path + QStringLiteral(": ") + error.reason;
    }
    files.unlock();
    return seen;
}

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

// One game on the real engine with PosixRecordFiles.
struct PlayedGame
{
    explicit PlayedGame(const QString &directory) : files(directory) { }

    void load(const QString &name)
    {
        services.typedNames.enqueue(name);
        tavola.raise(Tavola::Event::Load);
    }
    void exitWith(const QString &score)
    {
        controls.captions[LabelName::lblScore] = score;
        services.answers.enqueue(MsgBox::Yes);
        tavola.raise(Tavola::Event::ExitClick);
    }
    QStringList errorBoxes() const
    {
        QStringList errors = services.prompts();
        errors.removeIf([](const QString &prompt) { return !prompt.startsWith(QLatin1String("Non riesco")); });
        return errors;
    }

    FakeControls controls;
    FakeServices services;
    PosixRecordFiles files;
    Tavola tavola{controls, services, files};
};

const QStringList players = {
    QStringLiteral("Niccolò"), QStringLiteral("Zoë"),   QStringLiteral("Anna"),  QStringLiteral("Bruno"),
    QStringLiteral("Carla"),   QStringLiteral("Dario"), QStringLiteral("Elena"), QStringLiteral("Fabio"),
};

void seedRecord(const QString &records, int score, const QString &name)
{
    PosixRecordFiles files(records);
    files.lock(records, true);
    files.replaceFiles({{records + u'/' + scoreName, QByteArray::number(score) + crlf},
                        {records + u'/' + holderName, toAnsi(name + u' ' + QString::number(score)) + crlf}});
    files.unlock();
}

} // namespace

class TestRecordFiles : public QObject
{
    Q_OBJECT

private slots:
    // bytes and permissions
    void createsEverythingOpenToEveryPlayer();
    void ensureLeavesExistingFilesAlone_data();
    void ensureLeavesExistingFilesAlone();
    void replaceWritesExactlyTheBytes_data();
    void replaceWritesExactlyTheBytes();

    // faults
    void faultsChangeNothing_data();
    void faultsChangeNothing();
    void failedWriteReplacesNothing();
    void readerInReadOnlyDirectory_data();
    void readerInReadOnlyDirectory();

    // locks and interrupted saves
    void lockExcludesOtherProcesses_data();
    void lockExcludesOtherProcesses();
    void interruptedSaveIsFinishedOrUndone_data();
    void interruptedSaveIsFinishedOrUndone();

    // the engine through the adapter
    void engineStoresTheRecord_data();
    void engineStoresTheRecord();
    void engineKeepsABetterRecord_data();
    void engineKeepsABetterRecord();
    void engineReportsAFault_data();
    void engineReportsAFault();

    // many processes
    void concurrentSaversKeepPairsWhole();
    void killedSaverLeavesAWholeRecord();
};

void TestRecordFiles::createsEverythingOpenToEveryPlayer()
{
    // A strict umask must not keep the other pupils out.
    UmaskGuard umask(077);
    QTemporaryDir root;
    const QString records = root.path() + QStringLiteral("/games/vortalmo");
    PosixRecordFiles files(records);
    QCOMPARE(files.windowsDirectory(), records);

    files.lock(records, true);
    QCOMPARE(modeOf(records), 0777); // no sticky bit: anyone may replace anyone's record
    QCOMPARE(modeOf(records + u'/' + lockName), 0666);

    const QString score = records + u'/' + scoreName;
    const QString holder = records + u'/' + holderName;
    files.ensureFile(score);
    files.ensureFile(holder);
    for (const QString &path : {score, holder}) {
        QVERIFY(S_ISREG(statOf(path).st_mode));
        QCOMPARE(statOf(path).st_size, 0);
        QCOMPARE(modeOf(path), 0644);
    }

    files.replaceFiles({{score, "12\r\n"}, {holder, "Anna\r\n"}});
    QCOMPARE(modeOf(score), 0644);
    QCOMPARE(modeOf(holder), 0644);
    files.unlock();
    QCOMPARE(modeOf(records + u'/' + lockName), 0666); // the lock file stays
    QCOMPARE(leftovers(records), QStringList());
}

void TestRecordFiles::ensureLeavesExistingFilesAlone_data()
{
    QTest::addColumn<QByteArray>("scoreBytes");
    QTest::addColumn<QByteArray>("holderBytes");
    QTest::newRow("a record") << QByteArray("12\r\n") << QByteArray("Anna\r\n");
    QTest::newRow("empty files") << QByteArray() << QByteArray();
    QTest::newRow("no line end, 8-bit name") << QByteArray("7") << QByteArray("Zo\xEB");
}

void TestRecordFiles::ensureLeavesExistingFilesAlone()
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

    PosixRecordFiles files(records.path());
    files.lock(records.path(), false);
    files.ensureFile(score);
    files.ensureFile(holder);
    files.unlock();

    QFile::remove(records.filePath(lockName));
    QCOMPARE(snapshot(records.path()), before);
}

void TestRecordFiles::replaceWritesExactlyTheBytes_data()
{
    QTest::addColumn<QByteArray>("scoreBytes");
    QTest::addColumn<QByteArray>("holderBytes");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QByteArray large(1 << 20, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 % 251);

    QTest::newRow("12 by Niccolò") << QByteArray("12\r\n") << QByteArray::fromHex("4E6963636F6CF20D0A");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QByteArray reversed = everyByte;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("every byte value") << everyByte << reversed;
    QTest::newRow("one MiB") << large << QByteArray("x");
}

void TestRecordFiles::replaceWritesExactlyTheBytes()
{
    QFETCH(QByteArray, scoreBytes);
    QFETCH(QByteArray, holderBytes);
    QTemporaryDir records;
    const QString score = records.filePath(scoreName);
    const QString holder = records.filePath(holderName);
    QVERIFY(writeBytes(score, "30\r\n"));
    QVERIFY(writeBytes(holder, "Anna\r\n"));
    const ino_t oldScoreInode = statOf(score).st_ino;

    PosixRecordFiles files(records.path());
    files.lock(records.path(), true);
    files.replaceFiles({{score, scoreBytes}, {holder, holderBytes}});
    QCOMPARE(files.readFile(score), scoreBytes);
    QCOMPARE(files.readFile(holder), holderBytes);
    files.unlock();

    QCOMPARE(bytesOf(score), scoreBytes);
    QCOMPARE(bytesOf(holder), holderBytes);
    QVERIFY2(statOf(score).st_ino != oldScoreInode, "a new file is renamed in place, never written over");
    QCOMPARE(modeOf(score), 0644);
    QCOMPARE(modeOf(holder), 0644);
    QCOMPARE(leftovers(records.path()), QStringList());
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
    } fileOperations[] = {{Operation::Ensure, "ensure"}, {Operation::Read, "read"}, {Operation::Replace, "replace"}};
    for (const auto &[operation, name] : fileOperations) {
        auto row = [name](const char *fault) -> QTestData & { return QTest::addRow("%s, %s", fault, name); };
        row("directory") << Fault::Directory << scoreName << operation << scoreName << isDirectory;
        row("fifo") << Fault::Fifo << scoreName << operation << scoreName << notRegular;
        row("symlink") << Fault::Symlink << scoreName << operation << scoreName << isSymlink;
        row("dangling symlink") << Fault::DanglingSymlink << scoreName << operation << scoreName << isSymlink;
        // replace checks the files in the order given, the holder first here
        row("under a regular file") << Fault::UnderRegularFile << scoreName << operation
                                    << (operation == Operation::Replace ? holderName : scoreName) << notDirectory;
    }
    QTest::newRow("lock file is a directory, shared")
            << Fault::Directory << lockName << Operation::LockShared << lockName << isDirectory;
    QTest::newRow("lock file is a fifo, exclusive")
            << Fault::Fifo << lockName << Operation::LockExclusive << lockName << notRegular;
    QTest::newRow("lock file is a fifo, shared")
            << Fault::Fifo << lockName << Operation::LockShared << lockName << notRegular;
    QTest::newRow("lock file is a symlink, exclusive")
            << Fault::Symlink << lockName << Operation::LockExclusive << lockName << isSymlink;
    QTest::newRow("lock file is a symlink, shared")
            << Fault::Symlink << lockName << Operation::LockShared << lockName << isSymlink;
    QTest::newRow("lock under a regular file")
            << Fault::UnderRegularFile << lockName << Operation::LockShared << QString() << notDirectory;

    // Rows that root passes through unless the immutable flag works.
    QTest::newRow("read-only, ensure a missing file")
            << Fault::ReadOnly << scoreName << Operation::Ensure << scoreName << denied;
    QTest::newRow("read-only, replace")
            << Fault::ReadOnly << scoreName << Operation::Replace << holderName << denied;
    QTest::newRow("read-only without lock file, exclusive lock")
            << Fault::ReadOnly << lockName << Operation::LockExclusive << lockName << denied;
}

// A fault in place of a record or of the lock file: the operation throws
// FileError naming the file with an Italian reason, and nothing anywhere
// changes: not the other record, not what a symlink points to, and no
// temporary is left behind.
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
        QVERIFY(writeBytes(records + u'/' + holderName, "Anna\r\n"));
        if (victim != scoreName || (fault == Fault::ReadOnly && operation != Operation::Ensure))
            QVERIFY(writeBytes(records + u'/' + scoreName, "30\r\n"));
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

    PosixRecordFiles files(records);
    try {
        switch (operation) {
        case Operation::Ensure:
            files.ensureFile(records + u'/' + victim);
            break;
        case Operation::Read:
            files.readFile(records + u'/' + victim);
            break;
        case Operation::Replace:
            files.replaceFiles({{records + u'/' + holderName, "Bruno\r\n"}, {records + u'/' + scoreName, "31\r\n"}});
            break;
        case Operation::LockShared:
        case Operation::LockExclusive:
            files.lock(records, operation == Operation::LockExclusive);
            break;
        }
        QFAIL("no FileError");
    } catch (const FileError &error) {
        QCOMPARE(error.path, failingFile.isEmpty() ? records : records + u'/' + failingFile);
        QCOMPARE(error.reason, reason);
    }
    QCOMPARE(snapshot(root.path()), before);
}

// The file size limit stops the second file halfway: the first one, though
// written whole, is not put in place either.
void TestRecordFiles::failedWriteReplacesNothing()
{
    QTemporaryDir records;
    const QString score = records.filePath(scoreName);
    const QString holder = records.filePath(holderName);
    QVERIFY(writeBytes(score, "30\r\n"));
    QVERIFY(writeBytes(holder, "Anna\r\n"));
    PosixRecordFiles files(records.path());
    files.lock(records.path(), true);

    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct Restore
    {
        struct rlimit limit;
        void (*handler)(int);
        ~Restore()
        {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{old, std::signal(SIGXFSZ, SIG_IGN)};
    struct rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);

    try {
        files.replaceFiles({{score, "31\r\n"}, {holder, QByteArray(64 * 1024, 'x')}});
        QFAIL("no FileError");
    } catch (const FileError &error) {
        QCOMPARE(error.path, holder);
        QCOMPARE(error.reason, QStringLiteral("file troppo grande"));
    }
    files.unlock();
    QCOMPARE(bytesOf(score), QByteArray("30\r\n"));
    QCOMPARE(bytesOf(holder), QByteArray("Anna\r\n"));
    QCOMPARE(leftovers(records.path()), QStringList());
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
    if (!hasLockFile)
        QVERIFY(QFile::remove(records + u'/' + lockName));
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
    QVERIFY2(game.errorBoxes().constFirst().endsWith(records + QStringLiteral("//") + refused + QStringLiteral(": ") + denied),
             qPrintable(game.errorBoxes().constFirst()));
    QCOMPARE(snapshot(root.path()), before);
}

void TestRecordFiles::lockExcludesOtherProcesses_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<short>("probe");
    QTest::addColumn<bool>("conflicts");
    QTest::newRow("shared, another reader") << false << short(F_RDLCK) << false;
    QTest::newRow("shared, a writer") << false << short(F_WRLCK) << true;
    QTest::newRow("exclusive, a reader") << true << short(F_RDLCK) << true;
    QTest::newRow("exclusive, a writer") << true << short(F_WRLCK) << true;
}

void TestRecordFiles::lockExcludesOtherProcesses()
{
    QFETCH(bool, exclusive);
    QFETCH(short, probe);
    QFETCH(bool, conflicts);
    QTemporaryDir records;
    const QString lockPath = records.filePath(lockName);
    PosixRecordFiles files(records.path());

    files.lock(records.path(), exclusive);
    QCOMPARE(otherProcessConflicts(lockPath, probe), conflicts ? 1 : 0);
    // Taking it again replaces the lock rather than piling up a second one.
    files.lock(records.path(), !exclusive);
    QCOMPARE(otherProcessConflicts(lockPath, F_WRLCK), 1);
    files.unlock();
    QCOMPARE(otherProcessConflicts(lockPath, F_WRLCK), 0);
    QVERIFY(QFile::exists(lockPath));
}

void TestRecordFiles::interruptedSaveIsFinishedOrUndone_data()
{
    // What a saver of "31" by Bruno over "30" by Anna leaves when killed.
    QTest::addColumn<QByteArray>("scoreOnDisk");
    QTest::addColumn<QByteArray>("firstTemporary");   // its content, or null for none
    QTest::addColumn<QByteArray>("followerTemporary"); // idem
    QTest::addColumn<bool>("exclusive");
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

// The temporaries' names tell the next one who takes the lock whether the
// dead writer's save was committed (the first file renamed): then its other
// file is put in place; otherwise its temporaries are thrown away.
void TestRecordFiles::interruptedSaveIsFinishedOrUndone()
{
    QFETCH(QByteArray, scoreOnDisk);
    QFETCH(QByteArray, firstTemporary);
    QFETCH(QByteArray, followerTemporary);
    QFETCH(bool, exclusive);
    QFETCH(QByteArray, holderAfter);
    QFETCH(bool, cleared);

    QTemporaryDir records;
    const QString score = records.filePath(scoreName);
    const QString holder = records.filePath(holderName);
    QVERIFY(writeBytes(score, scoreOnDisk));
    QVERIFY(writeBytes(holder, "Anna\r\n"));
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
    PosixRecordFiles files(records.path());
    files.lock(records.path(), exclusive);
    QCOMPARE(files.readFile(score), scoreOnDisk);
    QCOMPARE(files.readFile(holder), holderAfter);
    files.unlock();
    QCOMPARE(leftovers(records.path()), cleared ? QStringList{QStringLiteral(".dasmino.txt.nuovo-short")} : left);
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
}

// The first game on the machine creates the directory and the two files
// empty, and its Exit stores the pair as the old program did.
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
    QCOMPARE(modeOf(records), 0777);
    QCOMPARE(modeOf(records + u'/' + scoreName), 0644);
    QCOMPARE(modeOf(records + u'/' + holderName), 0644);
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
    if (!meanwhile.isEmpty()) {
        PosixRecordFiles other(records.path());
        other.lock(records.path(), true);
        other.replaceFiles({{scorePath, meanwhile}, {holderPath, "Bruno\r\n"}});
        other.unlock();
    }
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

    // as the engine names it: the directory, a slash of its own, the file
    const QString named = records + QStringLiteral("//") + victim + QStringLiteral(": ") + reason;
    const QStringList errors = game.errorBoxes();
    QCOMPARE(errors.size(), 2); // reading at the start, saving at the end
    for (const QString &error : errors)
        QVERIFY2(error.endsWith(named), qPrintable(error));
    QVERIFY(errors.constLast().startsWith(QLatin1String("Non riesco a registrare il record")));
    QVERIFY(!game.services.prompts().contains(stored));
    QFile::remove(records + u'/' + lockName);
    QCOMPARE(snapshot(root.path()), before);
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
        process->start(QStringLiteral(RECORDSAVER), {records, QString::number(savers + k), players[k],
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

// A saver killed at random moments, many of them in the middle of a save,
// always leaves a whole record: the old pair or the new one.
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
        saver.start(QStringLiteral(RECORDSAVER), {records, QString::number(last + 1), player, QStringLiteral("30000"),
                                                  QStringLiteral("1")});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        // Into its loop of saves, then a random moment more.
        QVERIFY2(saver.waitForReadyRead(), saver.readAllStandardError().constData());
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        ::kill(pid_t(saver.processId()), SIGKILL);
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
    saver.start(QStringLiteral(RECORDSAVER), {records, QString::number(last + 1), player, QStringLiteral("1")});
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(leftovers(records), QStringList());
    int score = 0;
    QCOMPARE(pairProblem(observe(records), nameFor, &score), QString());
    QCOMPARE(score, last + 1);
}

QTEST_GUILESS_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
