// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register: every game the referee plays kept with its
// answers, the kinds of mistakes and how it ended; who may read what; a
// register that is damaged, newer or not ours; a referee killed mid-game;
// long readings in pieces; the days a game is kept.
#include "keptdays.h"
#include "protocol.h"
#include "recordfixtures.h"
#include "registerconnection.h"
#include "registerdesk.h"
#include "sqlitegradebook.h"

#include <sqlite3.h>

namespace {

const QString registerName = QStringLiteral("registro.sqlite");

// The tests' referee (or REFEREE) on RECORDS, its register beside the
// record files.
connection::RefereeConnection::Place keptIn(const QString &records, const QString &referee = refereeProgram)
{
    connection::RefereeConnection::Place place = placeIn(records, referee);
    place.personalRegister = records + u'/' + registerName;
    return place;
}

// A game played through the game's own client, each answer of the kind
// asked: "right", "sign", "product" or "other".
struct Played
{
    QStringList kinds;
    bool save = true;
};

// Asks until the question lets KIND be told apart from a right answer and
// the other kinds, then answers it so.
// The exponent raised to the base, or 0 where that is not a whole number
// (a negative base) or would not fit.
long long swappedPower(const PosedQuestion &question)
{
    if (question.base < 0 || question.base > 30)
        return 0;
    long long result = 1;
    for (int i = 0; i < question.base; ++i) {
        result *= question.exponent;
        if (result > (1LL << 40) || result < -(1LL << 40))
            return 0;
    }
    return result;
}

int answerOfKind(const PosedQuestion &question, const QString &kind, bool *fits)
{
    const int value = valueOf(question);
    const int product = question.base * question.exponent;
    *fits = true;
    if (kind == QLatin1String("right"))
        return value;
    if (kind == QLatin1String("sign"))
        return -value;
    if (kind == QLatin1String("product")) {
        *fits = question.exponent > 0 && product != value && product != -value;
        return product;
    }
    // One past a power can still be the exponent raised to the base (2^3 + 1
    // is 3^2) or the product: only a question where it is neither will do.
    *fits = question.exponent > 1 && value + 1 != product && value + 1 != swappedPower(question);
    return value + 1;
}

void play(const QString &records, const QByteArray &name, const Played &game)
{
    connection::RefereeConnection referee(keptIn(records));
    referee.startGame(name);
    for (const QString &kind : game.kinds) {
        for (;;) {
            const PosedQuestion question = referee.nextQuestion();
            bool fits = false;
            const int answer = answerOfKind(question, kind, &fits);
            if (!fits)
                continue;
            referee.judge(QString::number(answer));
            break;
        }
    }
    if (game.save)
        referee.saveRecord(name);
}

QString sqliteAnswer(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

void sqliteRun(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// What a request to the desk sent back, whole.
struct DeskAnswer
{
    bool served = false;
    std::string sent;
};

DeskAnswer ask(referee::Gradebook &book, const referee::Caller &caller, const std::string &line)
{
    DeskAnswer answer;
    const auto blank = line.find(' ');
    referee::RegisterDesk desk(book, caller, [&](const std::string &text) { answer.sent += text; });
    answer.served = desk.serve(line.substr(0, blank), blank == std::string::npos ? std::string() : line.substr(blank + 1));
    return answer;
}

referee::Caller callerNamed(const char *account, bool teacher)
{
    referee::Caller caller;
    caller.account = account;
    caller.mayReset = teacher;
    return caller;
}

rules::Verdict wrongAnswer(int base, int exponent, rules::Mistake mistake)
{
    rules::Verdict verdict;
    verdict.outcome = rules::Outcome::Wrong;
    verdict.question = {base, exponent};
    verdict.mistake = mistake;
    verdict.wrong = 1;
    verdict.millis = 2500;
    return verdict;
}

} // namespace

class TestRegister : public QObject
{
    Q_OBJECT

private slots:
    void gamesAreKeptWithKindsAndEndings();
    void pupilSeesOnlyTheirOwn();
    void badRegisterLetsTheGamePlay_data();
    void badRegisterLetsTheGamePlay();
    void fullDiskLetsTheGamePlay();
    void killedRefereeLeavesTheGameLeft();
    void longReadingComesInPieces();
    void heldGameWaitsForATeacher();
    void keptDaysSetting_data();
    void keptDaysSetting();
    void oldGamesAreDropped();
};

void TestRegister::gamesAreKeptWithKindsAndEndings()
{
    QTemporaryDir records;
    play(records.path(), "Anna", {{"right", "sign", "product", "other"}, true});
    play(records.path(), "Bruno\xe8", {{"sign"}, false});
    connection::RegisterConnection book(keptIn(records.path()));

    const QList<GameRow> games = book.games(QString(), {});
    QCOMPARE(games.size(), 2);
    QCOMPARE(games[0].name, QStringLiteral("Anna"));
    QCOMPARE(games[0].ending, QStringLiteral("record"));
    QCOMPARE(games[0].right, 1);
    QCOMPARE(games[0].wrong, 3);
    QVERIFY(games[0].ended.isValid());
    QCOMPARE(games[1].name, QString::fromUtf8("Brunoè"));
    QCOMPARE(games[1].ending, QStringLiteral("interrotta"));

    const QList<AnswerRow> answers = book.answers(games[0].number);
    QStringList seen;
    for (const AnswerRow &answer : answers)
        seen << answer.verdict + u'/' + answer.mistake;
    QCOMPARE(seen, QStringList({"esatta/", "sbagliata/segno", "sbagliata/prodotto", "sbagliata/altro"}));
    QCOMPARE(answers[1].typed.toInt(), -valueOf({Integer(int16_t(answers[1].base)), Integer(int16_t(answers[1].exponent))}));
    QVERIFY(answers[0].millis >= 0 && answers[0].millis < 60000);

    const QString account = games[0].account;
    QList<MistakeCount> mistakes = book.mistakes(account, {});
    QCOMPARE(mistakes.size(), 6);
    QCOMPARE(mistakes[0].kind, QStringLiteral("segno"));
    QCOMPARE(mistakes[0].count, 2);
    const QList<PupilRow> pupils = book.pupils({});
    QCOMPARE(pupils.size(), 1);
    QCOMPARE(pupils[0].games, 2);
    QCOMPARE(pupils[0].best, 1);
    QCOMPARE(pupils[0].names.size(), 2);
    int exported = 0;
    book.exportAnswers({}, QString(), [&](const QList<AnswerRow> &rows) { exported += int(rows.size()); });
    QCOMPARE(exported, 5);
}

void TestRegister::pupilSeesOnlyTheirOwn()
{
    QTemporaryDir dir;
    referee::SqliteGradebook book((dir.path() + u'/' + registerName).toStdString(), 365);
    for (const char *account : {"anna", "bruno"}) {
        book.beginGame(account, account);
        book.keepAnswer("8", wrongAnswer(-2, 3, rules::Mistake::Sign));
        book.endGame(referee::Ending::Left);
    }
    const auto anna = callerNamed("anna", false);
    const auto teacher = callerNamed("maestra", true);
    const std::string refusal = "ERRORE\n-\npuoi vedere solo le tue partite\n";

    QCOMPARE(ask(book, anna, "PARTITE - - -").sent.find("bruno"), std::string::npos);
    QVERIFY(ask(book, anna, "PARTITE - - -").sent.find("anna") != std::string::npos);
    QCOMPARE(ask(book, anna, "ESPORTA - - -").sent.find("bruno"), std::string::npos);
    QCOMPARE(ask(book, anna, "ALUNNI - -").sent.find("bruno"), std::string::npos);
    QCOMPARE(ask(book, anna, "CHI").sent, std::string("CHI alunno anna\n"));
    for (const char *other : {"PARTITE bruno - -", "ERRORI bruno - -", "ESPORTA bruno - -", "RISPOSTE 2"}) {
        const DeskAnswer answer = ask(book, anna, other);
        QVERIFY2(!answer.served && answer.sent == refusal, other);
    }
    const DeskAnswer erase = ask(book, anna, "CANCELLA bruno");
    QVERIFY(!erase.served && erase.sent.find("solo un insegnante") != std::string::npos);

    QVERIFY(ask(book, teacher, "PARTITE bruno - -").sent.find("bruno") != std::string::npos);
    QCOMPARE(ask(book, teacher, "CANCELLA bruno").sent, std::string("CANCELLATO 1\n"));
    QCOMPARE(ask(book, teacher, "ESPORTA - - -").sent.find("bruno"), std::string::npos);
    for (const char *bad : {"PARTITE a;b - -", "PARTITE - 2026-13-01 -", "PARTITE - - 26-1-1", "RISPOSTE x", "CANCELLA "}) {
        const DeskAnswer answer = ask(book, teacher, bad);
        QVERIFY2(!answer.served && answer.sent == "ERRORE\n-\nmessaggio non valido\n", bad);
    }
}

void TestRegister::badRegisterLetsTheGamePlay_data()
{
    QTest::addColumn<QByteArray>("setUp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("garbage") << QByteArray("garbage") << "il registro è danneggiato o non è un registro di Vortalmo";
    QTest::newRow("newer") << QByteArray("PRAGMA application_id=1448236108; PRAGMA user_version=7;")
                           << "il registro è di una versione più nuova di Vortalmo (7): va aggiornato il gioco";
    QTest::newRow("foreign") << QByteArray("CREATE TABLE voti(alunno, voto);")
                             << "non è un registro di Vortalmo: lo lascio com'è";
}

// The register never costs a pupil the record; the teacher is told why it
// cannot be read, and it is left as it was found.
void TestRegister::badRegisterLetsTheGamePlay()
{
    QFETCH(QByteArray, setUp);
    QFETCH(QString, reason);
    QTemporaryDir records;
    const QString file = records.path() + u'/' + registerName;
    if (setUp == "garbage") {
        QVERIFY(writeBytes(file, QByteArray(8192, 'x')));
    } else {
        sqliteRun(file, setUp.constData());
    }
    const QByteArray before = bytesOf(file);
    play(records.path(), "Anna", {{"right"}, true});
    QCOMPARE(bytesOf(records.path() + u'/' + scoreName), QByteArray("1") + crlf);
    connection::RegisterConnection book(keptIn(records.path()));
    try {
        book.games(QString(), {});
        QFAIL("a bad register was read");
    } catch (const FileError &error) {
        QCOMPARE(error.reason, reason);
        QCOMPARE(error.path, file);
    }
    QCOMPARE(bytesOf(file), before);
}

// A register that cannot grow (a full disk, here a file-size limit the
// referee inherits) keeps nothing of the game, and costs it nothing: the
// record is stored, the register stays whole with what it had, and the
// referee's journal says why the game is missing.
void TestRegister::fullDiskLetsTheGamePlay()
{
    QTemporaryDir records;
    play(records.path(), "Anna", {{"right"}, false}); // the register made, small
    const QString file = records.path() + u'/' + registerName;
    const auto size = QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
    struct rlimit before = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const struct rlimit tight = {rlim_t(size), before.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    play(records.path(), "Bruno", {{"right", "right"}, true});
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(bytesOf(records.path() + u'/' + scoreName), QByteArray("2") + crlf);
    QCOMPARE(bytesOf(records.path() + u'/' + holderName), QByteArray("Bruno") + crlf);
    connection::RegisterConnection book(keptIn(records.path()));
    const QList<GameRow> games = book.games(QString(), {});
    QCOMPARE(games.size(), 1);
    QCOMPARE(games[0].name, QStringLiteral("Anna"));
}

// Killed mid-game, the referee leaves the game as left, with the answers
// it had judged, and the database whole.
void TestRegister::killedRefereeLeavesTheGameLeft()
{
    QTemporaryDir records;
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pair[1], STDIN_FILENO);
        const QByteArray dir = QFile::encodeName(records.path());
        const QByteArray file = QFile::encodeName(records.path() + u'/' + registerName);
        ::execl(REFEREE, REFEREE, "--personale", dir.constData(), "--registro", file.constData(), nullptr);
        ::_exit(127);
    }
    ::close(pair[1]);
    const QByteArray talk = "INIZIA 4\nCarlDOMANDA\nRISPOSTA 99999\nDOMANDA\nRISPOSTA 99999\nDOMANDA\n";
    QCOMPARE(::write(pair[0], talk.constData(), size_t(talk.size())), ssize_t(talk.size()));
    QByteArray heard;
    char chunk[256];
    // The third question is posed once both answers are in the register.
    while (heard.count("DOMANDA") < 3) {
        const ssize_t got = ::read(pair[0], chunk, sizeof chunk);
        QVERIFY(got > 0);
        heard.append(chunk, got);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pair[0]);

    connection::RegisterConnection book(keptIn(records.path()));
    const QList<GameRow> games = book.games(QString(), {});
    QCOMPARE(games.size(), 1);
    QCOMPARE(games[0].ending, QStringLiteral("interrotta"));
    QVERIFY(games[0].ended.isNull());
    QCOMPARE(games[0].wrong, 2);
    QCOMPARE(book.answers(games[0].number).size(), 2);
    QCOMPARE(sqliteAnswer(records.path() + u'/' + registerName, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A game answered as fast as the real referee lets it takes no record: it
// waits as "da confermare"; the teacher (here the player's own referee's
// owner) confirms it, then strikes it, and the record goes back to the
// honest game it replaced, in the record's own bytes.
void TestRegister::heldGameWaitsForATeacher()
{
    QTemporaryDir records;
    play(records.path(), "Onesta", {{"right", "right", "right"}, true});
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("dasmino.txt"))), QByteArray("3\r\n"));
    {
        connection::RefereeConnection script(keptIn(records.path(), QStringLiteral(REAL_REFEREE)));
        script.startGame("Lesto");
        for (int i = 0; i < rules::paceAnswers; ++i) {
            // Each answer sent at once; its verdict comes, but never
            // before the answer's floor.
            QElapsedTimer asked;
            asked.start();
            const QString typed = QString::number(valueOf(script.nextQuestion()));
            QCOMPARE(script.judge(typed).outcome, Verdict::Outcome::Right);
            QVERIFY2(asked.elapsed() >= rules::answerFloor(typed.toStdString()), qPrintable(typed));
        }
        QCOMPARE(script.saveRecord("Lesto"), Saved::Held);
    }
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("dasmino.txt"))), QByteArray("3\r\n"));
    connection::RegisterConnection book(keptIn(records.path()));
    QList<GameRow> games = book.games(QString(), {});
    QCOMPARE(games.size(), 2);
    QCOMPARE(games[1].ending, QStringLiteral("da confermare"));

    connection::RefereeConnection teacher(keptIn(records.path()));
    QVERIFY(teacher.confirmGame(games[1].number));
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("dasmino.txt"))), QByteArray("10\r\n"));
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("ndasmino.txt"))), QByteArray("Lesto\r\n"));
    QVERIFY(connection::RefereeConnection(keptIn(records.path())).strikeGame(games[1].number));
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("dasmino.txt"))), QByteArray("3\r\n"));
    QCOMPARE(bytesOf(records.filePath(QStringLiteral("ndasmino.txt"))), QByteArray("Onesta\r\n"));
    QCOMPARE(book.games(QString(), {})[1].ending, QStringLiteral("annullata"));

    // Confirming a game that was never held, or striking one twice, is refused.
    for (const bool confirm : {true, false}) {
        try {
            connection::RefereeConnection again(keptIn(records.path()));
            confirm ? again.confirmGame(games[0].number) : again.strikeGame(games[1].number);
            QFAIL("not refused");
        } catch (const FileError &error) {
            QVERIFY2(error.reason.contains(confirm ? QStringLiteral("non aspetta una conferma") : QStringLiteral("già annullata")),
                     qPrintable(error.reason));
        }
    }
}

// A year's export does not fit one reply: it comes in bounded pieces, none
// of them cut inside a row.
void TestRegister::longReadingComesInPieces()
{
    QTemporaryDir records;
    {
        referee::SqliteGradebook book((records.path() + u'/' + registerName).toStdString(), 365);
        book.beginGame("anna", std::string(1000, 'n'));
        for (int i = 0; i < 300; ++i)
            book.keepAnswer(std::to_string(i), wrongAnswer(3, 2, rules::Mistake::Other));
        book.endGame(referee::Ending::TimeOut);
    }
    connection::RegisterConnection book(keptIn(records.path()));
    int pieces = 0;
    QStringList typed;
    book.exportAnswers({}, QString(), [&](const QList<AnswerRow> &rows) {
        ++pieces;
        for (const AnswerRow &row : rows) {
            QCOMPARE(row.name.size(), 1000);
            typed << row.typed;
        }
    });
    QVERIFY(pieces >= 300 * 1000 / int(protocol::maxPieceSize));
    QCOMPARE(typed.size(), 300);
    QCOMPARE(typed.last(), QStringLiteral("299"));
    QCOMPARE(book.games(QString(), {}).value(0).ending, QStringLiteral("tempo scaduto"));
}

void TestRegister::keptDaysSetting_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("days");
    QTest::newRow("no file") << QByteArray() << 365;
    QTest::newRow("as shipped") << QByteArray("# commento\ngiorni=365\n") << 365;
    QTest::newRow("blanks") << QByteArray("  giorni =  30 \n") << 30;
    QTest::newRow("one") << QByteArray("giorni=1") << 1;
    QTest::newRow("hundred years") << QByteArray("giorni=36500") << 36500;
    QTest::newRow("past the bound") << QByteArray("giorni=36501") << 365;
    QTest::newRow("zero") << QByteArray("giorni=0") << 365;
    QTest::newRow("negative") << QByteArray("giorni=-5") << 365;
    QTest::newRow("words") << QByteArray("giorni=trenta") << 365;
    QTest::newRow("commented out") << QByteArray("#giorni=10") << 365;
    QTest::newRow("other keys") << QByteArray("mesi=2\ngiorni=10\n") << 10;
}

void TestRegister::keptDaysSetting()
{
    QFETCH(QByteArray, file);
    QFETCH(int, days);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/registro.conf");
    if (!file.isNull())
        QVERIFY(writeBytes(path, file));
    QCOMPARE(referee::keptDays(path.toStdString()), days);
}

// A game begun drops those older than the days kept, answers and all.
void TestRegister::oldGamesAreDropped()
{
    QTemporaryDir dir;
    const QString file = dir.path() + u'/' + registerName;
    {
        referee::SqliteGradebook book(file.toStdString(), 365);
        for (const char *account : {"anna", "bruno"}) {
            book.beginGame(account, account);
            book.keepAnswer("8", wrongAnswer(-2, 3, rules::Mistake::Sign));
            book.endGame(referee::Ending::Left);
        }
    }
    sqliteRun(file, "UPDATE games SET started = started - 366 * 86400 WHERE account = 'anna';"
                    "UPDATE games SET started = started - 364 * 86400 WHERE account = 'bruno';");
    referee::SqliteGradebook book(file.toStdString(), 365);
    book.beginGame("carla", "Carla");
    QCOMPARE(sqliteAnswer(file, "SELECT group_concat(account) FROM (SELECT account FROM games ORDER BY account)"),
             QStringLiteral("bruno,carla"));
    QCOMPARE(sqliteAnswer(file, "SELECT count(*) FROM answers"), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestRegister)
#include "tst_register.moc"
