// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "sqlitegradebook.h"

#include "failure.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>

namespace referee {

namespace {

// "VRTL": tells our register from any other SQLite database.
constexpr int applicationId = 0x5652544C;
// Nobody waits longer on another referee's write; each holds the database
// for one answer at a time.
constexpr int busyMilliseconds = 2000;

// Deleting a game removes its answers through ON DELETE CASCADE, which SQLite applies only on a
// connection that has turned foreign_keys on, as open does each time. The answers table's key
// (game, position) makes each answer's place within its game unique, so a second answer with the
// same position is refused.
const char *const schema = R"(
CREATE TABLE games(
    number INTEGER PRIMARY KEY,
    account TEXT NOT NULL,
    uid INTEGER NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    started INTEGER NOT NULL,
    ended INTEGER,
    ending INTEGER NOT NULL DEFAULT 0,
    right_answers INTEGER NOT NULL DEFAULT 0,
    wrong_answers INTEGER NOT NULL DEFAULT 0);
CREATE INDEX games_by_account ON games(account, started);
CREATE INDEX games_by_start ON games(started);
CREATE TABLE answers(
    game INTEGER NOT NULL REFERENCES games(number) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    at INTEGER NOT NULL,
    base INTEGER NOT NULL,
    exponent INTEGER NOT NULL,
    typed TEXT NOT NULL,
    verdict INTEGER NOT NULL,
    mistake INTEGER NOT NULL,
    millis INTEGER NOT NULL,
    PRIMARY KEY(game, position)) WITHOUT ROWID;
)";

// The games a reading is about (?1 account or '', ?2 from, ?3 until).
const char *const inScope =
    " (?1 = '' OR g.account = ?1) AND (?2 = 0 OR g.started >= ?2) AND (?3 = 0 OR g.started < ?3) ";

// Extended result codes are switched on in open, so the low byte is masked off to reach the
// primary code; for example SQLITE_IOERR_WRITE reduces to SQLITE_IOERR. Any other code falls
// through to SQLite's own text for the full code.
std::string reasonFor(int code)
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return "il registro è danneggiato o non è un registro di Vortalmo";
    case SQLITE_FULL:
        return "il disco è pieno: il registro non può crescere";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "il registro è occupato: riprova fra poco";
    case SQLITE_CANTOPEN:
        return "non riesco ad aprire il registro";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "il registro non si può scrivere";
    case SQLITE_IOERR:
        return "errore del disco sul registro";
    }
    return std::string("il registro non risponde (") + ::sqlite3_errstr(code) + ")";
}

// "2026-12-13 10:05:00", the referee's local time.
std::string localTime(sqlite3_int64 seconds)
{
    // When localtime_r fails, text stays empty and an empty string is returned; the format needs
    // 19 characters, well within the 32.
    const time_t t = time_t(seconds);
    struct tm local = {};
    char text[32] = "";
    if (::localtime_r(&t, &local))
        ::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

// There is no default case, so Left and any stored number outside the enum both reach the final
// "interrotta".
const char *endingWord(Ending ending)
{
    switch (ending) {
    case Ending::Record:
        return "record";
    case Ending::NotRecord:
        return "non record";
    case Ending::TimeOut:
        return "tempo scaduto";
    case Ending::Held:
        return "da confermare";
    case Ending::Struck:
        return "annullata";
    case Ending::Left:
        break;
    }
    return "interrotta";
}

// TimeOver and any stored value outside the enum both end as "fuori tempo".
const char *verdictWord(rules::Outcome outcome)
{
    switch (outcome) {
    case rules::Outcome::Right:
        return "esatta";
    case rules::Outcome::Wrong:
        return "sbagliata";
    case rules::Outcome::TimeOver:
        break;
    }
    return "fuori tempo";
}

// One prepared statement, finalised however the reading ends; or, given
// KEPT, prepared once and kept there for the next time (an answer's writes,
// which every answer of a game repeats).
class SqliteGradebook::Statement
{
public:
    // A kept statement that is already prepared is reused as it stands. Otherwise it is prepared,
    // with the persistent hint only when it will be kept.
    Statement(SqliteGradebook &book, const std::string &sql, sqlite3_stmt **kept = nullptr) : book(book), kept(kept)
    {
        if (kept && *kept) {
            statement = *kept;
            return;
        }
        const int code = ::sqlite3_prepare_v3(book.database(), sql.c_str(), -1,
                                              kept ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
        // failWith does not return, so a failed preparation never reaches *kept, and the next call
        // prepares it again. The destructor does not run for an unfinished constructor.
        if (code != SQLITE_OK)
            book.failWith(code);
        if (kept)
            *kept = statement;
    }
    // A kept statement is reset and its bindings cleared, so its next use starts from the first
    // row with no leftover values. Every other statement is freed here.
    ~Statement()
    {
        if (kept) {
            ::sqlite3_reset(statement);
            ::sqlite3_clear_bindings(statement);
        } else {
            ::sqlite3_finalize(statement);
        }
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, sqlite3_int64 value)
    {
        ::sqlite3_bind_int64(statement, index, value);
        return *this;
    }
    Statement &bind(int index, const std::string &value)
    {
        ::sqlite3_bind_text(statement, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // These fill ?1 to ?3 of inScope. An empty account, or a zero from or until, leaves that bound
    // open.
    Statement &bind(const Scope &scope)
    {
        return bind(1, scope.account).bind(2, sqlite3_int64(scope.from)).bind(3, sqlite3_int64(scope.until));
    }
    // True while there is a row; throws on a failure.
    bool step()
    {
        // Any code other than a row or done throws, including SQLITE_BUSY once the busy timeout
        // has run out.
        const int code = ::sqlite3_step(statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            book.failWith(code);
        return false;
    }
    void run()
    {
        while (step()) { }
    }
    sqlite3_int64 integer(int column) { return ::sqlite3_column_int64(statement, column); }
    std::string text(int column)
    {
        const auto *bytes = ::sqlite3_column_text(statement, column);
        // A NULL column gives an empty string. The length is asked after sqlite3_column_text, so
        // it counts the bytes of that UTF-8 text.
        return bytes ? std::string(reinterpret_cast<const char *>(bytes), std::size_t(::sqlite3_column_bytes(statement, column))) : std::string();
    }
    std::string number(int column) { return std::to_string(integer(column)); }
    std::string time(int column)
    {
        // A NULL time, such as the end of a game still open, gives an empty string rather than the
        // clock's zero.
        return ::sqlite3_column_type(statement, column) == SQLITE_NULL ? std::string() : localTime(integer(column));
    }

private:
    SqliteGradebook &book;
    sqlite3_stmt **kept;
    sqlite3_stmt *statement = nullptr;
};

// Nothing touches the disk here; database() opens the file on first use.
SqliteGradebook::SqliteGradebook(std::string path, int keptDays) : path(std::move(path)), keptDays(keptDays) { }

// Kept statements are finalised before the connection closes. Closing a null handle, when nothing
// was ever opened, is harmless.
SqliteGradebook::~SqliteGradebook()
{
    for (sqlite3_stmt *statement : kept)
        ::sqlite3_finalize(statement);
    ::sqlite3_close_v2(db);
}

// Declared [[noreturn]], so callers such as step and execute rely on it to leave the current
// operation.
void SqliteGradebook::failWith(int code)
{
    failBecause(path, reasonFor(code));
}

sqlite3 *SqliteGradebook::database()
{
    // This is the only place that opens the database. Methods that use db directly do so after
    // building a Statement, which has already opened it.
    if (!db)
        open();
    return db;
}

void SqliteGradebook::execute(const char *sql)
{
    // The SQL may hold several statements; sqlite3_exec stops at the first error.
    const int code = ::sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        failWith(code);
}

// Opens the file, or makes it, and brings it to this version. A register
// that is not ours, or is newer than this referee, is left as it is.
void SqliteGradebook::open()
{
    sqlite3 *opened = nullptr;
    // NOFOLLOW refuses a path that is a symbolic link. NOMUTEX leaves the connection unlocked, so
    // it must not be used by two threads at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    const int code = ::sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
    if (code != SQLITE_OK) {
        ::sqlite3_close_v2(opened);
        failWith(code);
    }
    // db is set before the checks because they run through it. On any failure it is closed and set
    // back to null, so the next call tries the whole opening again.
    db = opened;
    try {
        ::sqlite3_busy_timeout(db, busyMilliseconds);
        ::sqlite3_extended_result_codes(db, 1);
        checkKind();
        execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        upgrade();
    } catch (...) {
        ::sqlite3_close_v2(db);
        db = nullptr;
        throw;
    }
}

void SqliteGradebook::checkKind()
{
    Statement kind(*this, "SELECT (SELECT application_id FROM pragma_application_id),"
                          " (SELECT user_version FROM pragma_user_version),"
                          " (SELECT count(*) FROM sqlite_schema)");
    kind.step();
    const auto id = kind.integer(0);
    const auto found = kind.integer(1);
    // The file is accepted when it carries our application id, or when it has id 0 and no objects
    // at all, which is a file just made. A database with tables and id 0 is refused.
    if (id != applicationId && (id != 0 || kind.integer(2) != 0))
        failBecause(path, "non è un registro di Vortalmo: lo lascio com'è");
    if (found > version)
        failBecause(path, "il registro è di una versione più nuova di Vortalmo (" + std::to_string(found)
                              + "): va aggiornato il gioco");
}

// One step per version, each in the transaction that records it; two
// referees starting at once make it once.
void SqliteGradebook::upgrade()
{
    // IMMEDIATE takes the write lock before user_version is read. A second referee therefore
    // waits, then finds version 1 and skips the schema.
    execute("BEGIN IMMEDIATE");
    try {
        Statement current(*this, "PRAGMA user_version");
        current.step();
        if (current.integer(0) < 1) {
            execute(schema);
            execute(("PRAGMA application_id=" + std::to_string(applicationId)).c_str());
        }
        // user_version is written on every open, even when it is already current.
        execute(("PRAGMA user_version=" + std::to_string(version)).c_str());
        execute("COMMIT");
    } catch (...) {
        ::sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteGradebook::beginGame(const std::string &account, const std::string &name)
{
    const sqlite3_int64 now = ::time(nullptr);
    // Old games are pruned at each start. With keptDays 30 the cut is now − 2,592,000 seconds, and
    // the cascade drops their answers too. The uid column is always filled with −1.
    Statement(*this, "DELETE FROM games WHERE started < ?1").bind(1, now - sqlite3_int64(keptDays) * 86400).run();
    Statement insert(*this, "INSERT INTO games(account, uid, name, started) VALUES(?1, ?2, ?3, ?4)");
    insert.bind(1, account).bind(2, sqlite3_int64(-1)).bind(3, name).bind(4, now).run();
    // number is an INTEGER PRIMARY KEY, so it is the rowid just inserted. position starts again
    // from 0.
    game = ::sqlite3_last_insert_rowid(db);
    position = 0;
}

void SqliteGradebook::nameGame(const std::string &name)
{
    // Nothing is written while no game is open.
    if (game)
        Statement(*this, "UPDATE games SET name = ?1 WHERE number = ?2").bind(1, name).bind(2, game).run();
}

void SqliteGradebook::keepAnswer(const std::string &typed, const rules::Verdict &verdict)
{
    // Without an open game the answer is not kept. Otherwise the four kept statements run in their
    // array order inside one transaction per answer.
    if (!game)
        return;
    Statement(*this, "BEGIN IMMEDIATE", &kept[0]).run();
    try {
        Statement insert(*this, "INSERT INTO answers VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", &kept[1]);
        // position advances before the insert, so a game's first answer is stored at position 1.
        insert.bind(1, game).bind(2, ++position).bind(3, sqlite3_int64(::time(nullptr)));
        insert.bind(4, verdict.question.base).bind(5, verdict.question.exponent).bind(6, typed);
        insert.bind(7, sqlite3_int64(verdict.outcome)).bind(8, sqlite3_int64(verdict.mistake)).bind(9, verdict.millis);
        insert.run();
        Statement count(*this, "UPDATE games SET right_answers = ?1, wrong_answers = ?2 WHERE number = ?3", &kept[2]);
        // The verdict's right and wrong totals replace the stored ones; they are not added to
        // them.
        count.bind(1, verdict.right).bind(2, verdict.wrong).bind(3, game).run();
        Statement(*this, "COMMIT", &kept[3]).run();
    } catch (...) {
        ::sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteGradebook::endGame(Ending ending)
{
    if (!game)
        return;
    // game goes back to 0 afterwards, so later answers and names are not kept.
    Statement end(*this, "UPDATE games SET ended = ?1, ending = ?2 WHERE number = ?3");
    end.bind(1, sqlite3_int64(::time(nullptr))).bind(2, sqlite3_int64(ending)).bind(3, game).run();
    game = 0;
}

// The first query collects each account's names, most used first. The second query gives, per
// account, its number of games, its best right_answers and its latest start. The row then takes at
// most five names: for an account that used "A" three times and "B" once, the row is {account,
// "4", best, time, "A", "B"}.
void SqliteGradebook::pupils(const Scope &scope, const RowSink &sink)
{
    std::map<std::string, std::vector<std::string>> names;
    Statement named(*this, std::string("SELECT g.account, g.name, count(*) AS n FROM games g WHERE") + inScope
                               + "GROUP BY g.account, g.name ORDER BY g.account, n DESC, g.name");
    named.bind(scope);
    while (named.step())
        names[named.text(0)].push_back(named.text(1));
    Statement each(*this, std::string("SELECT g.account, count(*), max(g.right_answers), max(g.started)"
                                      " FROM games g WHERE") + inScope + "GROUP BY g.account ORDER BY g.account");
    each.bind(scope);
    while (each.step()) {
        Row row = {each.text(0), each.number(1), each.number(2), each.time(3)};
        const auto &typed = names[row[0]];
        row.insert(row.end(), typed.begin(), typed.begin() + std::ptrdiff_t(std::min<std::size_t>(typed.size(), 5)));
        sink(row);
    }
}

void SqliteGradebook::games(const Scope &scope, const RowSink &sink)
{
    Statement each(*this, std::string("SELECT g.number, g.account, g.name, g.started, g.ended, g.ending,"
                                      " g.right_answers, g.wrong_answers FROM games g WHERE") + inScope
                              + "ORDER BY g.started, g.number");
    each.bind(scope);
    while (each.step()) {
        sink({each.number(0), each.text(1), each.text(2), each.time(3), each.time(4),
              endingWord(Ending(each.integer(5))), each.number(6), each.number(7)});
    }
}

void SqliteGradebook::mistakes(const Scope &scope, const RowSink &sink)
{
    // Index 0 is unused, and kinds outside 1 to 6 are ignored.
    std::array<sqlite3_int64, 7> counts = {};
    // CROSS JOIN keeps the games outside: left to itself, SQLite reads every
    // answer of the year to find one pupil's (half a second on 4 million).
    Statement each(*this, std::string("SELECT a.mistake, count(*) FROM games g CROSS JOIN answers a ON a.game = g.number"
                                      " WHERE a.verdict = 1 AND") + inScope + "GROUP BY a.mistake");
    each.bind(scope);
    while (each.step()) {
        const auto kind = each.integer(0);
        if (kind > 0 && kind < sqlite3_int64(counts.size()))
            counts[std::size_t(kind)] = each.integer(1);
    }
    std::vector<int> kinds = {1, 2, 3, 4, 5, 6};
    // All six kinds are reported, even those with zero, from the most frequent down. Being stable,
    // the sort keeps tied kinds in their numeric order.
    std::stable_sort(kinds.begin(), kinds.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    for (int kind : kinds)
        sink({std::string(rules::mistakeWord(rules::Mistake(kind))), std::to_string(counts[kind])});
}

void SqliteGradebook::answers(const Scope &scope, long long number, const RowSink &sink)
{
    // A zero number reads every game in scope; any other number reads only that game.
    Statement each(*this, std::string("SELECT g.number, a.at, g.account, g.name, a.base, a.exponent, a.typed,"
                                      " a.verdict, a.mistake, a.millis FROM games g JOIN answers a ON a.game = g.number"
                                      " WHERE (?4 = 0 OR g.number = ?4) AND") + inScope + "ORDER BY g.number, a.position");
    each.bind(scope).bind(4, sqlite3_int64(number));
    while (each.step()) {
        sink({each.number(0), each.time(1), each.text(2), each.text(3), each.number(4), each.number(5), each.text(6),
              verdictWord(rules::Outcome(each.integer(7))), std::string(rules::mistakeWord(rules::Mistake(each.integer(8)))),
              each.number(9)});
    }
}

std::string SqliteGradebook::accountOf(long long number)
{
    Statement owner(*this, "SELECT account FROM games WHERE number = ?1");
    owner.bind(1, sqlite3_int64(number));
    // An empty string means no game has that number.
    return owner.step() ? owner.text(0) : std::string();
}

bool SqliteGradebook::summary(long long number, GameSummary *found)
{
    Statement row(*this, "SELECT account, name, right_answers, ending FROM games WHERE number = ?1");
    row.bind(1, sqlite3_int64(number));
    // When the game is missing, found is left untouched.
    if (!row.step())
        return false;
    *found = {row.text(0), row.text(1), int(row.integer(2)), Ending(row.integer(3))};
    return true;
}

void SqliteGradebook::setEnding(long long number, Ending ending)
{
    // A number with no game changes nothing, and nothing tells the caller.
    Statement(*this, "UPDATE games SET ending = ?1 WHERE number = ?2").bind(1, sqlite3_int64(ending)).bind(2, sqlite3_int64(number)).run();
}

int SqliteGradebook::erase(const std::string &account)
{
    Statement(*this, "DELETE FROM games WHERE account = ?1").bind(1, account).run();
    // sqlite3_changes counts only the game rows deleted, not the answers removed by the cascade.
    return ::sqlite3_changes(db);
}

} // namespace referee
