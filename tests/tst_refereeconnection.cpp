// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game's side of the referee: the engine storing a record through it,
// faults reported, the class's record out of reach, a referee lost or silent
// mid-game, and every reply checked.
#include "recordfixtures.h"

class TestRefereeConnection : public QObject
{
    Q_OBJECT

private slots:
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
    void closingRefereeIsHeardOut_data();
    void closingRefereeIsHeardOut();
    void fullQueueIsWaitedForAWhile();
    void preparedConnectionStartsTheGame_data();
    void preparedConnectionStartsTheGame();
    void refereeStoresItsOwnCount_data();
    void refereeStoresItsOwnCount();
    void refereeRepliesAreChecked_data();
    void refereeRepliesAreChecked();
    void silentRefereeIsGivenUpAfterTenSeconds();
};

void TestRefereeConnection::engineStoresTheRecord_data()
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
void TestRefereeConnection::engineStoresTheRecord()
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

void TestRefereeConnection::engineKeepsABetterRecord_data()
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

void TestRefereeConnection::engineKeepsABetterRecord()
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

void TestRefereeConnection::engineReportsAFault_data()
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
void TestRefereeConnection::engineReportsAFault()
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
void TestRefereeConnection::missingRefereeIsReported()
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

// The class's record out of reach, for whatever reason: the game says so
// once, in Italian, and plays on with the player's own record.
void TestRefereeConnection::unreachableClassRecordIsToldOnce_data()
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

void TestRefereeConnection::unreachableClassRecordIsToldOnce()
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
void TestRefereeConnection::refereeLostMidGameHandsOver()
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

// A machine's referee of the test's own: it starts a game and shows an
// empty record, then, once the test writes to GO, says LASTWORDS and closes
// without reading another line.
pid_t serveAndClose(const QString &path, int go, const QByteArray &lastWords)
{
    const int listener = listenAt(path, 4);
    if (listener < 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        char byte = 0;
        // The name typed follows the start, before the next line.
        for (const auto &[request, reply] : {std::pair{"INIZIA 4\n", "VIA\n"}, std::pair{"AnnaLEGGI\n", "RECORD 0 0\n"}}) {
            QByteArray heard;
            while (!heard.endsWith('\n') && ::read(connection, &byte, 1) == 1)
                heard.append(byte);
            if (heard != request || ::write(connection, reply, strlen(reply)) != ssize_t(strlen(reply)))
                ::_exit(1);
        }
        if (::read(go, &byte, 1) != 1)
            ::_exit(1);
        ::_exit(::write(connection, lastWords.constData(), size_t(lastWords.size())) == lastWords.size() ? 0 : 1);
    }
    ::close(listener);
    return pid;
}

void TestRefereeConnection::closingRefereeIsHeardOut_data()
{
    QTest::addColumn<QByteArray>("lastWords");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nonsense") << QByteArray("\n") << QStringLiteral("ha dato una risposta incomprensibile");
    QTest::newRow("a refusal") << QByteArray("ERRORE\n-\nla partita è finita\n") << QStringLiteral("la partita è finita");
    QTest::newRow("nothing") << QByteArray() << QStringLiteral("la comunicazione si è interrotta");
}

// A referee that spoke and closed before the game's next request: the
// game's request fails every time, and the player is told what the referee
// said, not that the request failed.
void TestRefereeConnection::closingRefereeIsHeardOut()
{
    QFETCH(QByteArray, lastWords);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const QString personal = root.filePath(QStringLiteral("mine"));
    int go[2];
    QCOMPARE(::pipe2(go, O_CLOEXEC), 0);
    const pid_t server = serveAndClose(socketPath, go[0], lastWords);
    QVERIFY(server > 0);
    ::close(go[0]);
    PlayedGame game(connection::RefereeConnection::Place{socketPath, refereeProgram, personal});
    game.load(QStringLiteral("Anna"));
    QCOMPARE(game.errorBoxes(), QStringList());

    // The referee has closed before the game asks its first question.
    QCOMPARE(::write(go[1], "!", 1), ssize_t(1));
    ::close(go[1]);
    int status = -1;
    QCOMPARE(::waitpid(server, &status, 0), server);
    QCOMPARE(status, 0);
    game.tavola.raise(Tavola::Event::Activate);
    QCOMPARE(game.errorBoxes().size(), 1);
    const QString told = QStringLiteral("Il record della classe non risponde più (") + socketPath + QStringLiteral(": ")
        + reason + u')';
    QVERIFY2(game.errorBoxes()[0].startsWith(told), qPrintable(game.errorBoxes()[0]));
}

// A referee whose queue of new connections stays full (a pupil's flood):
// the game waits a few seconds to be let in, then says so once and plays
// with the player's own record; the window never waits longer.
void TestRefereeConnection::fullQueueIsWaitedForAWhile()
{
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const QString personal = root.filePath(QStringLiteral("mine"));
    // Room for one connection in the queue, taken by another, never accepted.
    const int listener = listenAt(socketPath, 0);
    QVERIFY(listener >= 0);
    const struct sockaddr_un address = socketAddress(socketPath);
    const int flood = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    QCOMPARE(::connect(flood, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    PlayedGame game(connection::RefereeConnection::Place{socketPath, refereeProgram, personal});
    QElapsedTimer waited;
    waited.start();
    game.load(QStringLiteral("Anna"));
    const qint64 elapsed = waited.elapsed();
    ::close(flood);
    ::close(listener);
    QCOMPARE(game.errorBoxes().size(), 1);
    QVERIFY2(game.errorBoxes()[0].startsWith(QStringLiteral("Non riesco a raggiungere il record della classe (")
                                             + socketPath + QStringLiteral(": il servizio del record è occupato)")),
             qPrintable(game.errorBoxes()[0]));
    // It did wait for a place, and not without end.
    QVERIFY2(elapsed >= 2500 && elapsed < 30000, qPrintable(QString::number(elapsed)));
    game.exitWith(QStringLiteral("1"));
    QCOMPARE(bytesOf(personal + u'/' + scoreName), QByteArray("1\r\n"));
}

// The game connects while the name prompt is up, so that systemd starts the
// referee meanwhile: the game begins on that connection, the one the
// machine serves; one that went away meanwhile is replaced by a fresh try.
void TestRefereeConnection::preparedConnectionStartsTheGame_data()
{
    QTest::addColumn<bool>("goneMeanwhile");
    QTest::addColumn<QString>("notice");
    QTest::newRow("still there") << false << QString();
    QTest::newRow("gone while the name was typed") << true << "il servizio del record non è attivo";
}

void TestRefereeConnection::preparedConnectionStartsTheGame()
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
        referee.startGame(QByteArray());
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

// The referee stores the right answers it counted, and says so in the
// history with the caller's account; wrong answers count for nothing.
void TestRefereeConnection::refereeStoresItsOwnCount_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::newRow("three right") << 3 << 0;
    QTest::newRow("two right among three wrong") << 2 << 3;
    QTest::newRow("wrong only") << 0 << 2;
}

void TestRefereeConnection::refereeStoresItsOwnCount()
{
    QFETCH(int, right);
    QFETCH(int, wrong);
    QTemporaryDir records;
    connection::RefereeConnection files(placeIn(records.path()));
    files.startGame(QByteArray());
    for (int i = 0; i < right + wrong; ++i) {
        // The wrong ones first, so that the right count is not the number
        // of the last answer.
        const int value = valueOf(files.nextQuestion());
        files.judge(QString::number(i < wrong ? value + 1 : value));
    }
    QCOMPARE(files.saveRecord("Carla") == Saved::Stored, right > 0);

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
void TestRefereeConnection::refereeRepliesAreChecked_data()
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

void TestRefereeConnection::refereeRepliesAreChecked()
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
    files.startGame(QByteArray());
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

// A referee that never answers costs the game ten seconds, not more: a wait
// in real time, as the wait is the behaviour. The stand-in referee is a
// socket that takes the connection and never reads it; it is closed after
// the test, so a wait with no bound would still end at the test's timeout.
void TestRefereeConnection::silentRefereeIsGivenUpAfterTenSeconds()
{
    QTemporaryDir root;
    const QString socketPath = root.filePath(QStringLiteral("referee.socket"));
    const int listener = listenAt(socketPath, 4);
    QVERIFY(listener >= 0);

    connection::RefereeConnection files({socketPath, refereeProgram, root.filePath(QStringLiteral("mine"))});
    QElapsedTimer waited;
    waited.start();
    files.startGame(QByteArray());
    const double seconds = waited.elapsed() / 1000.0;
    ::close(listener);
    const QString notice = files.takeNotice();
    QVERIFY2(notice.contains(socketPath + QStringLiteral(": non risponde")), qPrintable(notice));
    QVERIFY2(seconds >= 9.9, qPrintable(QStringLiteral("gave up after %1 s").arg(seconds)));
    QVERIFY2(seconds < 15.0, qPrintable(QStringLiteral("gave up only after %1 s").arg(seconds)));
    // and the player's own referee took over
    QCOMPARE(files.readRecord().score, QByteArray());
}

QTEST_GUILESS_MAIN(TestRefereeConnection)
#include "tst_refereeconnection.moc"
