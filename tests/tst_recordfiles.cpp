// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files on disk through the referee: the bytes and the
// permissions, what no game sends, the faults and what a hostile pupil may
// plant or hold. The referee is the tests' one, which takes answers at once;
// the answer floor is checked on the real one.
#include "recordfixtures.h"

// Qt Test suite that runs each scenario in its own temporary record directory and checks the
// outcome on disk: bytes, modes, inodes, leftover temporaries, and the referee's or game's error
// text. The fixture helpers observe and save drive single reads and saves, and PlayedGame drives a
// whole game with its error boxes and captions. One test forks the real referee over a socket
// pair. Most tests take a snapshot before acting and compare after, so "nothing changed" is
// checked for the whole tree. No state is shared between slots; each QTemporaryDir is removed when
// its slot returns.
class TestRecordFiles : public QObject
{
    Q_OBJECT

private slots:
    // bytes and permissions
    void createsFilesForTheRefereesGroupOnly();
    // QTest calls each *_data slot before the slot of the same name, which then runs once per row
    // of the table it built.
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
};

void TestRecordFiles::createsFilesForTheRefereesGroupOnly()
{
    // Whatever umask the pupil has, the files are the referee's group's alone.
    UmaskGuard umask(0);
    // The records path is two levels below a fresh directory, so the first read must create the
    // missing directories too.
    QTemporaryDir root;
    const QString records = root.path() + QStringLiteral("/games/vortalmo");

    // With no directory present, a read succeeds with empty contents instead of failing: the
    // directory and its files come into being as a side effect.
    const Observed seen = observe(records);
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, QByteArray());
    QCOMPARE(seen.holder, QByteArray());
    // With the umask cleared, nothing narrows the requested modes, so 0770 and 0660 can only come
    // from the referee asking for them.
    QCOMPARE(modeOf(records), 0770);
    // The score, holder and lock files must each exist as an empty regular file.
    for (const QString &name : {scoreName, holderName, lockName}) {
        QVERIFY(S_ISREG(statOf(records + u'/' + name).st_mode));
        QCOMPARE(statOf(records + u'/' + name).st_size, 0);
        QCOMPARE(modeOf(records + u'/' + name), 0660);
    }
    // A save puts in new files rather than rewriting the old ones, so they must get 0660 too; this
    // check makes sure the created files did not keep a default mode.
    QCOMPARE(save(records, 12, "Anna"), QStringLiteral("stored"));
    QCOMPARE(modeOf(records + u'/' + scoreName), 0660);
    QCOMPARE(modeOf(records + u'/' + holderName), 0660);
    // A successful save leaves no temporary behind.
    QCOMPARE(leftovers(records), QStringList());
}

void TestRecordFiles::readLeavesExistingFilesAlone_data()
{
    QTest::addColumn<QByteArray>("scoreBytes");
    QTest::addColumn<QByteArray>("holderBytes");
    // Each row's bytes must be read back exactly, line end included, and the files must not be
    // rewritten.
    QTest::newRow("a record") << QByteArray("12\r\n") << QByteArray("Anna\r\n");
    QTest::newRow("empty files") << QByteArray() << QByteArray();
    QTest::newRow("no line end, 8-bit name") << QByteArray("7") << QByteArray("Zo\xEB");
    // The explicit lengths are needed because the literals contain a NUL byte, which would
    // otherwise end the array early.
    QTest::newRow("every byte value") << QByteArray("\x00\x01\xFF\r\n", 5) << QByteArray("\x80\x9F\x7F", 3);
    // 4096 bytes is still read as a record; overlongRecordIsNotARecord refuses 4097.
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
        // setFileTime only works on an open file; read-only access is enough.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An old, fixed modification time means any rewrite during the read would leave a
        // different time from the one set here.
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    }
    const QStringList before = snapshot(records.path());

    const Observed seen = observe(records.path());
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, scoreBytes);
    QCOMPARE(seen.holder, holderBytes);

    // The read creates the missing lock file; removing it lets the tree match the snapshot taken
    // before the read.
    QFile::remove(records.filePath(lockName));
    QCOMPARE(snapshot(records.path()), before);
}

void TestRecordFiles::saveWritesOneLineEach_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("holderBytes");
    // Bytes 0 through 255 in order, to show which ones survive into the holder file.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QByteArray everyByteStored = everyByte;
    // The cast matters because char may be signed. Without it, 0x80 to 0xFF would compare below
    // 0x20 and be blanked wrongly. For example, 0x09 and 0x7F become spaces, while 0x80 stays.
    for (char &c : everyByteStored) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }

    // The expected holder file is given as raw bytes in hex, so the 8-bit name byte is checked
    // exactly, not through an encoding.
    QTest::newRow("12 by Niccolò") << 12 << QByteArray("Niccol\xF2") << QByteArray::fromHex("4E6963636F6CF20D0A");
    // An empty name still yields a line consisting of just CR LF.
    QTest::newRow("no name") << 1 << QByteArray() << QByteArray("\r\n");
    QTest::newRow("every byte value, controls as blanks") << 3 << everyByte << everyByteStored + "\r\n";
    // 1024 bytes is the longest name accepted; refereeRefusesWhatNoGameSends shows 1025 being
    // refused.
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
    // A seeded score of 0 is beaten by every row's score, the lowest being 1, so each save stores.
    QVERIFY(writeBytes(scorePath, "0\r\n"));
    QVERIFY(writeBytes(holderPath, "Anna\r\n"));
    // The old inode is kept so the test can tell a file renamed into place from one overwritten in
    // place.
    const ino_t oldScoreInode = statOf(scorePath).st_ino;

    QCOMPARE(save(records.path(), score, name), QStringLiteral("stored"));
    // The score is stored in decimal with CR LF; for example, 12 becomes "12\r\n".
    QCOMPARE(bytesOf(scorePath), QByteArray::number(score) + crlf);
    QCOMPARE(bytesOf(holderPath), holderBytes);
    QVERIFY2(statOf(scorePath).st_ino != oldScoreInode, "a new file is renamed in place, never written over");
    QCOMPARE(leftovers(records.path()), QStringList());
}

void TestRecordFiles::refereeRefusesWhatNoGameSends_data()
{
    // "sent" is written to the referee in one go, and "answer" is the complete reply expected. In
    // the answer, "*" matches any integer.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("answer");
    // After REGISTRA comes a byte count, and that many name bytes follow with no line end: here 4
    // and "Luca".
    QTest::newRow("save before the game") << QByteArray("REGISTRA 4\nLuca")
                                          << QByteArray("ERRORE\n-\nla partita non è ancora iniziata\n");
    // Any text on the REGISTRA line after the count is invalid, even a name.
    QTest::newRow("a score in the save") << QByteArray("INIZIA\nREGISTRA 32767 Luca\n")
                                         << QByteArray("VIA\nERRORE\n-\nmessaggio non valido\n");
    QTest::newRow("question before the game") << QByteArray("DOMANDA\n")
                                              << QByteArray("ERRORE\n-\nla partita non è ancora iniziata\n");
    QTest::newRow("answer before its question") << QByteArray("INIZIA\nRISPOSTA 5\n")
                                                << QByteArray("VIA\nERRORE\n-\nrisposta senza domanda\n");
    // Once an error is given the session ends, so the REGISTRA after the second answer gets no
    // reply.
    QTest::newRow("a second answer to one question")
            << QByteArray("INIZIA\nDOMANDA\nRISPOSTA x\nRISPOSTA x\nREGISTRA 4\nLuca")
            << QByteArray("VIA\nDOMANDA * *\nSBAGLIATO * 0 1\nERRORE\n-\nrisposta senza domanda\n");
    QTest::newRow("a second game on one connection") << QByteArray("INIZIA\nINIZIA\n")
                                                     << QByteArray("VIA\nERRORE\n-\nla partita è già iniziata\n");
    // The one-byte name "x" is read by count, and then "DOMANDA" follows at once. The save answers
    // NON BATTUTO against the stored 3, and anything after it is refused.
    QTest::newRow("playing after the save") << QByteArray("INIZIA\nREGISTRA 1\nxDOMANDA\n")
                                            << QByteArray("VIA\nNON BATTUTO\nERRORE\n-\nla partita è finita\n");
    // The count 1025 is refused without the name bytes being read.
    QTest::newRow("name too long") << QByteArray("INIZIA\nREGISTRA 1025\n") + QByteArray(1025, 'z')
                                   << QByteArray("VIA\nERRORE\n-\nil nome è troppo lungo\n");
    // A start may carry a counted name. Here the four bytes "Luca" are taken and "DOMANDA" follows
    // directly.
    QTest::newRow("a named start") << QByteArray("INIZIA 4\nLucaDOMANDA\n") << QByteArray("VIA\nDOMANDA * *\n");
    QTest::newRow("a start with no length") << QByteArray("INIZIA Luca\n")
                                            << QByteArray("ERRORE\n-\nmessaggio non valido\n");
    QTest::newRow("a start's name too long") << QByteArray("INIZIA 1025\n") + QByteArray(1025, 'z')
                                             << QByteArray("ERRORE\n-\nil nome è troppo lungo\n");
    // 1 << 20 is 1048576 bytes on one line.
    QTest::newRow("a line of a megabyte") << QByteArray(1 << 20, 'A')
                                          << QByteArray("ERRORE\n-\nmessaggio troppo lungo\n");
    // No message is longer than 64 bytes: the referee waits for no more.
    QTest::newRow("64 bytes without a line end") << QByteArray(64, 'A') << QByteArray();
    // The 65th byte with no line end is enough to refuse; at 64 the referee is still waiting when
    // the input closes, and it replies nothing.
    QTest::newRow("65 bytes without a line end") << QByteArray(65, 'A')
                                                 << QByteArray("ERRORE\n-\nmessaggio troppo lungo\n");
    // Whatever ends it: a line of 65 bytes is refused even with its line end.
    QTest::newRow("64 bytes and a line end") << QByteArray(64, 'A') + '\n'
                                             << QByteArray("ERRORE\n-\nmessaggio non valido\n");
    // A line end does not rescue a 65-byte line; the length alone decides.
    QTest::newRow("65 bytes and a line end") << QByteArray(65, 'A') + '\n'
                                             << QByteArray("ERRORE\n-\nmessaggio troppo lungo\n");
    // "RISPOSTA " is 9 bytes, and with 491 digits the line is 500 bytes, so the answer never
    // reaches the question logic.
    QTest::newRow("a 500-byte answer and a line end")
            << QByteArray("INIZIA\nDOMANDA\nRISPOSTA ") + QByteArray(491, '1') + '\n'
            << QByteArray("VIA\nDOMANDA * *\nERRORE\n-\nmessaggio troppo lungo\n");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x80\n", 5)
                                    << QByteArray("ERRORE\n-\nmessaggio non valido\n");
    // When the game closes its side mid-game, only the replies so far come back, with no error.
    QTest::newRow("gone in the middle of a game") << QByteArray("INIZIA\nDOMANDA\n")
                                                  << QByteArray("VIA\nDOMANDA * *\n");
    // A name declared as 10 bytes but cut off after 4 gets no reply to the save.
    QTest::newRow("a name cut short") << QByteArray("INIZIA\nREGISTRA 10\nLuca") << QByteArray("VIA\n");
}

// The real referee, with its answer floor: what no game sends stores
// nothing; the session ends with an Italian reason; the referee is gone
// when the game closes its side.
void TestRecordFiles::refereeRefusesWhatNoGameSends()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answer);
    QTemporaryDir records;
    // Score 3 by Anna, plus an existing lock file, so the referee creates nothing and any write
    // would show in the snapshot.
    QVERIFY(writeBytes(records.filePath(scoreName), "3\r\n"));
    QVERIFY(writeBytes(records.filePath(holderName), "Anna\r\n"));
    QVERIFY(writeBytes(records.filePath(lockName), ""));
    const QStringList before = snapshot(records.path());

    int pair[2];
    // Both ends are close-on-exec. dup2 clears that flag on the new descriptor, so the referee
    // keeps only its standard input, and its replies come back on the same socket.
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pair[1], STDIN_FILENO);
        // In the child, the referee is run with the record directory; 127 from _exit reports a
        // failed exec without running the parent's exit handlers.
        const QByteArray program = QFile::encodeName(QStringLiteral(REAL_REFEREE));
        const QByteArray directory = QFile::encodeName(records.path());
        ::execl(program.constData(), program.constData(), "--personale", directory.constData(), nullptr);
        ::_exit(127);
    }
    ::close(pair[1]);
    // The referee may stop reading before all is sent: what it took is enough.
    ::send(pair[0], sent.constData(), size_t(sent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(pair[0], SHUT_WR);
    // The shutdown after sending gives the referee end-of-file. read returns 0 only when the other
    // end is closed, so this loop also waits for the referee to exit or close its socket.
    // MSG_DONTWAIT in the send above means a referee that stops reading early cannot block the
    // test.
    QByteArray replies;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pair[0], buffer, sizeof buffer)) > 0;)
        replies.append(buffer, got);
    ::close(pair[0]);
    int status = 0;
    // Reaping the child; WIFEXITED requires a normal exit rather than death by a signal.
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));

    // A question's numbers are the referee's: "*" stands for any.
    const QRegularExpression expected(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(QString::fromUtf8(answer))
                                                        .replace(QStringLiteral("\\*"), QStringLiteral("-?[0-9]+"))));
    // Escaping turns "*" into "\\*", which is then replaced by an optional minus and digits. The
    // anchored pattern must cover the whole reply, so extra replies fail. For example, "DOMANDA *
    // *" matches "DOMANDA 3 -4".
    QVERIFY2(expected.match(QString::fromUtf8(replies)).hasMatch(), replies.constData());
    // Whatever was sent, nothing in the directory changes.
    QCOMPARE(snapshot(records.path()), before);
}

void TestRecordFiles::faultsChangeNothing_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("victim");        // where the fault is, in the record directory
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("failingFile");   // the FileError's path in the record directory; "" for itself
    QTest::addColumn<QString>("reason");

    // Every fault row below is generated once for a read and once for a save.
    const struct
    {
        Operation operation;
        const char *name;
    } operations[] = {{Operation::Read, "read"}, {Operation::Save, "save"}};
    for (const auto &[operation, name] : operations) {
        // Each row name joins the fault and the operation, such as "fifo, save".
        auto row = [name](const char *fault) -> QTestData & { return QTest::addRow("%s, %s", fault, name); };
        row("directory") << Fault::Directory << scoreName << operation << scoreName << isDirectory;
        row("fifo") << Fault::Fifo << scoreName << operation << scoreName << notRegular;
        row("symlink") << Fault::Symlink << scoreName << operation << scoreName << isSymlink;
        row("dangling symlink") << Fault::DanglingSymlink << scoreName << operation << scoreName << isSymlink;
        row("holder is a fifo") << Fault::Fifo << holderName << operation << holderName << notRegular;
        // The records path lies under a regular file. failingFile is empty, so the expected
        // message names the records path itself.
        row("under a regular file") << Fault::UnderRegularFile << scoreName << operation << QString() << notDirectory;
        row("lock file is a directory") << Fault::Directory << lockName << operation << lockName << isDirectory;
        row("lock file is a fifo") << Fault::Fifo << lockName << operation << lockName << notRegular;
        row("lock file is a symlink") << Fault::Symlink << lockName << operation << lockName << isSymlink;
    }

    // Rows that root passes through unless the immutable flag works.
    QTest::newRow("read-only, create a missing file")
            << Fault::ReadOnly << scoreName << Operation::Read << scoreName << denied;
    // The score exists here, so the save is what gets denied.
    QTest::newRow("read-only, save") << Fault::ReadOnly << scoreName << Operation::Save << scoreName << denied;
    // With the lock file absent, the save fails on creating it, before reaching the records.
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
    // An outside file that the symlink rows point to; because the snapshot covers the root, a
    // write through the link would show up.
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(writeBytes(outside + QStringLiteral("/target.txt"), "fuori\r\n"));

    QString records = root.filePath(QStringLiteral("vortalmo"));
    // In this case only the parent file is made; the records path below it cannot exist.
    if (fault == Fault::UnderRegularFile) {
        QVERIFY(writeBytes(root.filePath(QStringLiteral("file")), "un file\r\n"));
        records = root.filePath(QStringLiteral("file/vortalmo"));
    } else {
        QVERIFY(QDir().mkdir(records));
        // Every file except the victim is seeded, and the switch below then puts the fault in the
        // victim's place.
        if (victim != holderName)
            QVERIFY(writeBytes(records + u'/' + holderName, "Anna\r\n"));
        // For a read-only save the score is seeded anyway, so the failure is the save's and not
        // the creation of a missing file.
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
    // The guard is built for every row but applied only to read-only rows; those are skipped where
    // it cannot be applied.
    ReadOnlyDirectory readOnly(records);
    if (fault == Fault::ReadOnly && !readOnly.apply())
        QSKIP(readOnlySkip);
    // The snapshot covers the root, not just the records, so the outside target and the parent
    // file are checked too.
    const QStringList before = snapshot(root.path());

    // A read is judged by observe's error text and a save by its answer; both must be the same
    // message.
    const QString answer = operation == Operation::Read ? observe(records).error : save(records, 31, "Bruno");
    // The message is the failing path, ": ", and the reason. For example, records + "/" +
    // scoreName + ": " + notRegular.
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

    // The current limits are kept so they can be restored after the game.
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered, and the hard limit is kept, so raising the soft limit back
    // needs no privilege.
    struct rlimit small = old;
    small.rlim_cur = 8; // room for the score, not for the name
    // The game, and so the referee it starts, runs with SIGXFSZ at its
    // default: the referee itself must ignore it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    // The limit is set only around the game's load and exit, so the processes started there
    // inherit it, and the test's own file checks afterwards run without it.
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    game.load(QStringLiteral("Bruno con un nome lungo"));
    game.exitWith(QStringLiteral("31"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The test's own SIGXFSZ handling is restored along with the limit.
    std::signal(SIGXFSZ, oldHandler);

    // "31\r\n" is 4 bytes and fits under 8, but "Bruno con un nome lungo" is 23 bytes plus CR LF,
    // 25 in all. Only the holder fails, and it gives exactly one box.
    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY2(game.errorBoxes().constFirst().endsWith(records.filePath(holderName) + QStringLiteral(": file troppo grande")),
             qPrintable(game.errorBoxes().constFirst()));
    // No "stored" prompt appears, because the save did not go through.
    QVERIFY(!game.services.prompts().contains(stored));
    // Both old files are still whole, so the score was not put in place without its holder.
    QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("30\r\n"));
    QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Anna\r\n"));
    QCOMPARE(leftovers(records.path()), QStringList());
}

void TestRecordFiles::overlongRecordIsNotARecord_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<qint64>("sparseSize"); // a sparse file of this size, or 0
    QTest::addColumn<QByteArray>("bytes");  // otherwise these bytes
    // Resizing an almost empty file makes it 20 GB without writing that much data.
    QTest::newRow("20 GB sparse score") << scoreName << qint64(20) * 1000 * 1000 * 1000 << QByteArray();
    // 4097 is one byte past the longest record readExistingFilesAlone accepts.
    QTest::newRow("one byte too many") << scoreName << qint64(0) << QByteArray(4097, '9');
    // 16 << 20 is 16 MiB.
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
    // The victim is rewritten with the row's bytes, which are empty for the sparse rows before
    // they are resized.
    QVERIFY(writeBytes(records.filePath(victim), bytes));
    if (sparseSize)
        QVERIFY(QFile::resize(records.filePath(victim), sparseSize));

    PlayedGame game(records.path());
    game.load(QStringLiteral("Carla"));
    // Exactly one box, naming the overlong file with the too-long reason.
    QCOMPARE(game.errorBoxes(), QStringList{QStringLiteral("Non riesco a leggere il record.\n\n") + records.filePath(victim)
                                            + QStringLiteral(": ") + tooLong});
    // Neither caption shows a record, even when only one of the two files is overlong.
    QCOMPARE(game.controls.caption(LabelName::lblpunti), QString());
    QCOMPARE(game.controls.caption(LabelName::lblnome), QString());

    game.exitWith(QStringLiteral("1"));
    // Only when the score itself is unreadable does a score of 1 count as a new record. With an
    // overlong holder, the stored 3 still stands and 1 does not beat it.
    const bool scoreWasTooLong = victim == scoreName;
    QCOMPARE(game.services.prompts().contains(stored), scoreWasTooLong);
    if (scoreWasTooLong) {
        // The overlong file is replaced by a normal one-line record.
        QCOMPARE(bytesOf(records.filePath(scoreName)), QByteArray("1\r\n"));
        QCOMPARE(bytesOf(records.filePath(holderName)), QByteArray("Carla\r\n"));
    }
}

void TestRecordFiles::heldLockIsWaitedForBriefly_data()
{
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<bool>("readable");
    // A reader holds a shared lock and a writer an exclusive one; only the exclusive lock blocks a
    // read.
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
    // The lock is held for the whole test and is not released while the game runs.
    HeldLock holder(records.path(), exclusive);
    QVERIFY(holder.held);
    const QString busyText = records.filePath(lockName) + QStringLiteral(": ") + busy;

    PlayedGame game(records.path());
    game.load(QStringLiteral("Carla"));
    if (readable) {
        QCOMPARE(game.errorBoxes(), QStringList());
        // With only a shared lock held, the read goes through and shows the stored score as it is
        // on disk.
        QCOMPARE(game.controls.caption(LabelName::lblpunti), QStringLiteral("30\r\n"));
    } else {
        QCOMPARE(game.errorBoxes().size(), 1);
        QVERIFY2(game.errorBoxes().constFirst().endsWith(busyText), qPrintable(game.errorBoxes().constFirst()));
        QCOMPARE(game.controls.caption(LabelName::lblpunti), QString());
    }
    // The boxes are cleared so the save's errors are counted on their own.
    game.services.boxes.clear();
    game.exitWith(QStringLiteral("31"));
    // Under either lock the save gives up with "busy", and the game still ends afterwards.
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
    // These names follow the same pattern as the temporaries set up in
    // interruptedSaveIsFinishedOrUndone.
    const QString holderTemporary = QStringLiteral(".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt");
    const QString lockTemporary = QStringLiteral(".dasmino.lock.nuovo-Ab12Cd+dasmino.txt");
    QTest::newRow("fifo as a holder temporary") << holderTemporary << Fault::Fifo;
    QTest::newRow("symlink as a holder temporary") << holderTemporary << Fault::Symlink;
    QTest::newRow("directory as a holder temporary") << holderTemporary << Fault::Directory;
    // The ReadOnly value only selects the switch's default branch below.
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
    // seedRecord writes the holder as "Anna 30\r\n", as the check below shows.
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

    // The planted entry is neither reported nor used when reading.
    const Observed seen = observe(records);
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.holder, QByteArray("Anna 30\r\n"));
    // Two saves in a row show that the planted entry does not disturb a later save either.
    QCOMPARE(save(records, 31, "Bruno"), QStringLiteral("stored"));
    QCOMPARE(observe(records).holder, QByteArray("Bruno\r\n"));
    QCOMPARE(save(records, 32, "Carla"), QStringLiteral("stored"));
    QCOMPARE(observe(records).holder, QByteArray("Carla\r\n"));
    // The holder and lock stay regular files and the lock stays empty, so none of them was
    // replaced by the planted entry; the outside target is untouched too.
    QVERIFY(S_ISREG(statOf(records + u'/' + holderName).st_mode));
    QVERIFY(S_ISREG(statOf(records + u'/' + lockName).st_mode));
    QCOMPARE(statOf(records + u'/' + lockName).st_size, 0);
    QCOMPARE(bytesOf(outside), QByteArray("fuori\r\n"));
}

void TestRecordFiles::readerInReadOnlyDirectory_data()
{
    QTest::addColumn<bool>("hasLockFile");
    QTest::addColumn<QString>("refused"); // the file the save fails on
    // With its lock file present, the save is denied on the score. Without one, it fails earlier,
    // on creating the lock file.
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
    // Directories that cannot be made read-only skip the test.
    ReadOnlyDirectory readOnly(records);
    if (!readOnly.apply())
        QSKIP(readOnlySkip);
    const QStringList before = snapshot(root.path());

    // The read needs no write access when the lock file is missing.
    const Observed seen = observe(records);
    QCOMPARE(seen.error, QString());
    QCOMPARE(seen.score, QByteArray("30\r\n"));
    QCOMPARE(seen.holder, QByteArray("Anna 30\r\n"));

    PlayedGame game(records);
    game.load(QStringLiteral("Carla"));
    QCOMPARE(game.errorBoxes(), QStringList());
    // The name caption begins with the stored holder text, so the record is shown.
    QVERIFY(game.controls.caption(LabelName::lblnome).startsWith(QLatin1String("Anna 30")));
    game.exitWith(QStringLiteral("31"));
    QVERIFY(!game.services.prompts().contains(stored));
    QCOMPARE(game.errorBoxes().size(), 1);
    // One box, naming the refused file with the denied reason; the snapshot below shows nothing
    // was written.
    QVERIFY2(game.errorBoxes().constFirst().endsWith(records + u'/' + refused + QStringLiteral(": ") + denied),
             qPrintable(game.errorBoxes().constFirst()));
    QCOMPARE(snapshot(root.path()), before);
}

void TestRecordFiles::interruptedSaveIsFinishedOrUndone_data()
{
    // What a referee saving "31" by Bruno over "30" by Anna leaves when killed.
    QTest::addColumn<QByteArray>("scoreOnDisk");
    // A null array means the file is absent; an empty but non-null one would be written as an
    // empty file.
    QTest::addColumn<QByteArray>("firstTemporary");   // its content, or null for none
    QTest::addColumn<QByteArray>("followerTemporary"); // idem
    QTest::addColumn<bool>("writer"); // the next one to come saves (a lower score) rather than reads
    QTest::addColumn<QByteArray>("holderAfter");
    QTest::addColumn<bool>("cleared"); // the temporaries are gone
    // Killed partway into the score temporary: the next writer throws it away.
    QTest::newRow("while writing the score") << QByteArray("30\r\n") << QByteArray("3") << QByteArray() << true
                                             << QByteArray("Anna\r\n") << true;
    QTest::newRow("while writing the holder") << QByteArray("30\r\n") << QByteArray("31\r\n") << QByteArray("Bru")
                                              << true << QByteArray("Anna\r\n") << true;
    // Both temporaries are complete but the score was never renamed, so the save is not committed.
    // A reader leaves them; a writer, in the next row, clears them.
    QTest::newRow("before the renames, then a reader") << QByteArray("30\r\n") << QByteArray("31\r\n")
                                                       << QByteArray("Bruno\r\n") << false << QByteArray("Anna\r\n")
                                                       << false;
    QTest::newRow("before the renames, then a writer") << QByteArray("30\r\n") << QByteArray("31\r\n")
                                                       << QByteArray("Bruno\r\n") << true << QByteArray("Anna\r\n")
                                                       << true;
    // The score is already in place and only the holder temporary is left, so the save is
    // committed and Bruno becomes the holder whoever comes next.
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
    // isNull separates a row with no temporary from one with empty contents.
    if (!firstTemporary.isNull())
        QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-Ab12Cd")), firstTemporary));
    if (!followerTemporary.isNull())
        QVERIFY(writeBytes(records.filePath(QStringLiteral(".ndasmino.txt.nuovo-Ab12Cd+dasmino.txt")),
                           followerTemporary));
    // another save's leftovers, and files that only look like ours
    QVERIFY(writeBytes(records.filePath(QStringLiteral(".ndasmino.txt.nuovo-Zz99Zz+dasmino.txt")), "Carla\r\n"));
    // These entries share the suffix or prefix of the temporaries without matching them wholly, so
    // they must not be taken for this save's files.
    QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-Zz99Zz")), "40\r\n"));
    QVERIFY(writeBytes(records.filePath(QStringLiteral(".dasmino.txt.nuovo-short")), "mine\r\n"));
    // This file only ends like a temporary; the last check requires it to survive.
    QVERIFY(writeBytes(records.filePath(QStringLiteral("notes.nuovo-Ab12Cd")), "mine\r\n"));

    // The leftovers are listed before anyone comes, so rows that expect them untouched can compare
    // against this list.
    const QStringList left = leftovers(records.path());

    // A reader finishes a committed save, through the writer's lock, but
    // leaves the rest to the next writer.
    if (writer)
        QCOMPARE(save(records.path(), 1, "Dario"), QStringLiteral("kept"));
    const Observed seen = observe(records.path());
    QCOMPARE(seen.error, QString());
    // The score file on disk is never changed by the next comer, only the holder.
    QCOMPARE(seen.score, scoreOnDisk);
    QCOMPARE(seen.holder, holderAfter);
    QCOMPARE(leftovers(records.path()), cleared ? QStringList() : left);
    QVERIFY(QFile::exists(records.filePath(QStringLiteral("notes.nuovo-Ab12Cd"))));
}

// This creates a QCoreApplication with no GUI and runs every slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
