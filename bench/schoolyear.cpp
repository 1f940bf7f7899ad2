// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// A school year of a lab's register, made up so that the register's window
// and its export can be timed on the size a school really reaches: pupils
// in classes of 25, each class in the lab about once a week on school days
// from mid-September to early June, three games a lesson, every answer
// judged by the game's own rules (so the kinds of mistakes are the rules'
// own), each pupil with their own pace, accuracy and favourite mistakes,
// a little better every month.
//
//   bench_schoolyear FILE [PUPILS GAMES [FIRST_YEAR]]
//
// Makes FILE afresh (200 pupils, 30 000 games by default; GAMES 0 leaves it
// empty) for the school year that begins in September of FIRST_YEAR (by
// default the last one that has ended). The register is made by the
// referee's own code, so its layout, application id and version are the
// real ones; the games go in through one transaction of plain INSERTs,
// since a referee's way, one transaction per answer, would take hours. Prints "from" and "to" (the
// year's first and last day), "games", "answers", "generate_ns" and
// "size_bytes" (the files on disk when done).
#include "benchclock.h"
#include "failure.h"
#include "gamerules.h"
#include "gradebook.h"
#include "keptdays.h"
#include "sqlitegradebook.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int classSize = 25;
constexpr int gamesPerLesson = 3;
// Lessons are planned with a tenth to spare, so some pupils miss some.
constexpr double lessonsSpare = 1.1;

using Random = std::mt19937_64;

struct Pupil
{
    std::string account;
    std::vector<std::string> names;
    int group = 0;
    double accuracy = 0;  // in September; better by June
    double paceSeconds = 0;
    // How often each kind of mistake tempts them: zero exponent, sign,
    // product, swapped, off by one, anything else.
    std::array<double, 6> leaning = {};
};

struct PlannedGame
{
    std::time_t started = 0;
    int pupil = 0;
};

struct Answer
{
    std::time_t at = 0;
    rules::Verdict verdict;
    std::string typed;
};

struct Game
{
    std::vector<Answer> answers;
    std::time_t ended = 0;
    referee::Ending ending = referee::Ending::Left;
};

double uniform(Random &random, double low = 0, double high = 1)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

std::time_t localMoment(int year, int month, int day, int hour = 0, int minute = 0)
{
    struct tm moment = {};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_isdst = -1;
    return std::mktime(&moment);
}

// The year that began in the last September whose June is over.
int lastEndedYear()
{
    const std::time_t now = std::time(nullptr);
    struct tm today = {};
    ::localtime_r(&now, &today);
    return today.tm_year + 1900 - (today.tm_mon + 1 > 6 ? 1 : 2);
}

// No lessons on Sundays, Saturdays, at Christmas, at Easter (a week about
// mid-April) and on the national holidays.
bool holiday(const struct tm &day)
{
    const int month = day.tm_mon + 1;
    const int date = day.tm_mday;
    if (day.tm_wday == 0 || day.tm_wday == 6)
        return true;
    if ((month == 12 && date >= 23) || (month == 1 && date <= 6) || (month == 4 && date >= 14 && date <= 21))
        return true;
    return (month == 11 && date == 1) || (month == 12 && date == 8) || (month == 4 && date == 25)
           || (month == 5 && date == 1) || (month == 6 && date == 2);
}

// Midnight of every school day from 15 September to 8 June.
std::vector<std::time_t> schoolDays(int firstYear)
{
    std::vector<std::time_t> days;
    for (int offset = 0;; ++offset) {
        const std::time_t midnight = localMoment(firstYear, 9, 15 + offset);
        struct tm day = {};
        ::localtime_r(&midnight, &day);
        if (day.tm_year + 1900 > firstYear && day.tm_mon + 1 == 6 && day.tm_mday > 8)
            return days;
        if (!holiday(day))
            days.push_back(midnight);
    }
}

const char *const firstNames[] = {"Marco", "Giulia", "Luca", "Sofia", "Matteo", "Aurora", "Alessandro", "Alice",
    "Lorenzo", "Ginevra", "Andrea", "Emma", "Francesco", "Giorgia", "Leonardo", "Beatrice", "Gabriele", "Anna",
    "Riccardo", "Vittoria", "Tommaso", "Chiara", "Edoardo", "Martina", "Davide", "Ludovica", "Giuseppe", "Elisa",
    "Pietro", "Noemi", "Samuele", "Greta", "Federico", "Sara", "Diego", "Camilla", "Simone", "Francesca"};
const char *const surnames[] = {"rossi", "russo", "ferrari", "esposito", "bianchi", "romano", "colombo", "ricci",
    "marino", "greco", "bruno", "gallo", "conti", "deluca", "mancini", "costa", "giordano", "rizzo", "lombardi",
    "moretti", "barbieri", "fontana", "santoro", "mariani", "rinaldi", "caruso", "ferrara", "galli", "martini",
    "leone", "longo", "gentile", "martinelli", "vitale", "lombardo", "serra", "coppola", "desantis", "dangelo"};

template <typename T, std::size_t N>
const T &pick(const T (&choices)[N], Random &random)
{
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Names as pupils type them: mostly the same, now and then otherwise.
std::vector<std::string> typedNames(const std::string &first, const std::string &surname)
{
    std::string lower = first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::string initial(1, char(std::toupper(static_cast<unsigned char>(surname[0]))));
    return {first, first, first, first, lower, first + ' ' + initial + '.'};
}

std::vector<Pupil> makePupils(int count, Random &random)
{
    std::vector<Pupil> pupils;
    for (int i = 0; i < count; ++i) {
        Pupil pupil;
        const std::string first = pick(firstNames, random);
        const std::string surname = pick(surnames, random);
        pupil.account = std::string(1, char(std::tolower(static_cast<unsigned char>(first[0])))) + surname
                        + std::to_string(i % 100);
        pupil.names = typedNames(first, surname);
        pupil.group = i / classSize;
        pupil.accuracy = uniform(random, 0.55, 0.92);
        pupil.paceSeconds = uniform(random, 4.6, 7.3);
        const std::array<double, 6> usual = {0.15, 0.35, 0.2, 0.1, 0.1, 0.15};
        for (std::size_t kind = 0; kind < usual.size(); ++kind)
            pupil.leaning[kind] = usual[kind] * std::exp(uniform(random, -1.0, 1.0));
        pupils.push_back(pupil);
    }
    return pupils;
}

// Each class's lessons in the lab: LESSONS school days, at a lesson's hour.
std::vector<std::time_t> lessons(const std::vector<std::time_t> &days, int count, Random &random)
{
    std::vector<std::time_t> chosen;
    std::sample(days.begin(), days.end(), std::back_inserter(chosen), std::size_t(count), random);
    for (std::time_t &day : chosen)
        day += std::uniform_int_distribution<int>(8, 12)(random) * 3600 + 5 * 60;
    return chosen;
}

// Every game of the year, oldest first: each pupil's share of GAMES, in
// the slots of their class's lessons.
std::vector<PlannedGame> plan(const std::vector<Pupil> &pupils, int games, const std::vector<std::time_t> &days,
                              Random &random)
{
    std::vector<PlannedGame> planned;
    const int groups = pupils.back().group + 1;
    std::vector<std::vector<std::time_t>> groupLessons;
    for (int share = games / int(pupils.size()), g = 0; g < groups; ++g)
        groupLessons.push_back(lessons(days, int(std::ceil(share * lessonsSpare / gamesPerLesson)), random));
    for (std::size_t p = 0; p < pupils.size(); ++p) {
        const int share = games / int(pupils.size()) + (int(p) < games % int(pupils.size()) ? 1 : 0);
        std::vector<std::time_t> slots;
        for (std::time_t lesson : groupLessons[std::size_t(pupils[p].group)]) {
            for (int k = 0; k < gamesPerLesson; ++k)
                slots.push_back(lesson + k * 16 * 60 + std::uniform_int_distribution<int>(0, 90)(random));
        }
        std::shuffle(slots.begin(), slots.end(), random);
        for (int i = 0; i < share && i < int(slots.size()); ++i)
            planned.push_back({slots[std::size_t(i)], int(p)});
    }
    std::sort(planned.begin(), planned.end(), [](const PlannedGame &a, const PlannedGame &b) {
        return a.started != b.started ? a.started < b.started : a.pupil < b.pupil;
    });
    return planned;
}

long long power(long long base, int exponent)
{
    long long value = 1;
    for (int i = 0; i < exponent && std::llabs(value) < 1000000; ++i)
        value *= base;
    return value;
}

// What a pupil types when they get QUESTION wrong with the mistake they lean to.
std::string wrongAnswer(const Pupil &pupil, const rules::Question &question, Random &random)
{
    const long long b = question.base;
    const int e = question.exponent;
    std::discrete_distribution<int> kind(pupil.leaning.begin(), pupil.leaning.end());
    switch (kind(random)) {
    case 0:
        if (e == 0)
            return std::to_string(uniform(random) < 0.6 ? 0 : b);
        [[fallthrough]];
    case 1:
        return std::to_string(-power(b, e));
    case 2:
        return std::to_string(b * e);
    case 3:
        if (b > 0)
            return std::to_string(power(e, int(b)));
        return std::to_string(-power(b, e));
    case 4:
        return std::to_string(power(b, e + (e == 0 || uniform(random) < 0.5 ? 1 : -1)));
    }
    const char *const slips[] = {"", "boh", "?", "1O", "-"};
    if (uniform(random) < 0.25)
        return pick(slips, random);
    return std::to_string(power(b, e) + std::uniform_int_distribution<int>(-12, 12)(random));
}

// Seconds from the question to Enter: each pupil's pace, now and then a
// long think or a guess typed at once.
double thinkingSeconds(const Pupil &pupil, Random &random)
{
    if (uniform(random) < 0.01)
        return uniform(random, 0.2, 0.7);
    return std::max(0.75, std::lognormal_distribution<double>(std::log(pupil.paceSeconds - 0.8), 0.45)(random));
}

// One game played by PUPIL at PROGRESS through the year (0 to 1), by the
// game's rules: the draw, the judging, the floor and the clock.
Game play(const Pupil &pupil, std::time_t started, double progress, Random &random)
{
    rules::GameRules rules([&random] { return uniform(random); });
    rules.start(0);
    Game game;
    const double ending = uniform(random);
    // One game in eight is left before its time.
    const rules::Millis length = ending < 0.12 ? rules::Millis(uniform(random, 60, 800) * 1000) : rules::gameLength;
    const double accuracy = std::min(0.97, pupil.accuracy + 0.12 * progress);
    rules::Millis now = 500;
    while (now < length) {
        const rules::Question question = rules.pose(now);
        do {
            // Hard powers (large exponents, negative bases) are missed more.
            const double chance = accuracy - 0.03 * question.exponent - (question.base < 0 ? 0.05 : 0);
            now += rules::Millis(thinkingSeconds(pupil, random) * 1000);
            const std::string typed = uniform(random) < chance ? std::to_string(question.value())
                                                               : wrongAnswer(pupil, question, random);
            game.answers.push_back({started + now / 1000, rules.judge(typed, now), typed});
        } while (rules.questionOpen() && now < length);
        // Reading the verdict, then "Nuovo calcolo".
        now += rules::Millis(uniform(random, 0.4, 1.2) * 1000);
    }
    game.ended = started + std::min(now, length) / 1000;
    game.ending = ending < 0.12 ? referee::Ending::Left
                  : ending < 0.20 ? referee::Ending::Record
                  : ending < 0.75 ? referee::Ending::NotRecord
                                  : referee::Ending::TimeOut;
    return game;
}

// The register's tables as the referee fills them, in one transaction.
class Filler
{
public:
    explicit Filler(const std::string &path)
    {
        check(::sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
        // Nothing to recover should the generator die: the file is made afresh.
        exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; BEGIN");
        check(::sqlite3_prepare_v2(db, "INSERT INTO games(number, account, uid, name, started, ended, ending,"
                                       " right_answers, wrong_answers) VALUES(?1, ?2, -1, ?3, ?4, ?5, ?6, ?7, ?8)",
                                   -1, &gameRow, nullptr));
        check(::sqlite3_prepare_v2(db, "INSERT INTO answers VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", -1, &answerRow,
                                   nullptr));
    }
    ~Filler()
    {
        ::sqlite3_finalize(gameRow);
        ::sqlite3_finalize(answerRow);
        ::sqlite3_close_v2(db);
    }
    Filler(const Filler &) = delete;
    Filler &operator=(const Filler &) = delete;

    void add(long long number, const Pupil &pupil, const std::string &name, std::time_t started, const Game &game)
    {
        const rules::Verdict last = game.answers.empty() ? rules::Verdict{} : game.answers.back().verdict;
        ::sqlite3_bind_int64(gameRow, 1, number);
        ::sqlite3_bind_text(gameRow, 2, pupil.account.c_str(), -1, SQLITE_STATIC);
        ::sqlite3_bind_text(gameRow, 3, name.c_str(), -1, SQLITE_STATIC);
        ::sqlite3_bind_int64(gameRow, 4, started);
        ::sqlite3_bind_int64(gameRow, 5, game.ended);
        ::sqlite3_bind_int(gameRow, 6, int(game.ending));
        ::sqlite3_bind_int(gameRow, 7, last.right);
        ::sqlite3_bind_int(gameRow, 8, last.wrong);
        step(gameRow);
        for (std::size_t i = 0; i < game.answers.size(); ++i)
            addAnswer(number, int(i + 1), game.answers[i]);
    }

    // Back to the referee's own journal, as it opens the register.
    void finish() { exec("COMMIT; PRAGMA journal_mode=WAL"); }

private:
    void addAnswer(long long number, int position, const Answer &answer)
    {
        const rules::Verdict &verdict = answer.verdict;
        ::sqlite3_bind_int64(answerRow, 1, number);
        ::sqlite3_bind_int(answerRow, 2, position);
        ::sqlite3_bind_int64(answerRow, 3, answer.at);
        ::sqlite3_bind_int(answerRow, 4, verdict.question.base);
        ::sqlite3_bind_int(answerRow, 5, verdict.question.exponent);
        ::sqlite3_bind_text(answerRow, 6, answer.typed.c_str(), int(answer.typed.size()), SQLITE_STATIC);
        ::sqlite3_bind_int(answerRow, 7, int(verdict.outcome));
        ::sqlite3_bind_int(answerRow, 8, int(verdict.mistake));
        ::sqlite3_bind_int64(answerRow, 9, verdict.millis);
        step(answerRow);
    }
    void step(sqlite3_stmt *statement)
    {
        if (::sqlite3_step(statement) != SQLITE_DONE)
            check(::sqlite3_errcode(db));
        ::sqlite3_reset(statement);
    }
    void exec(const char *sql) { check(::sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }
    void check(int code)
    {
        if (code != SQLITE_OK) {
            std::fprintf(stderr, "bench_schoolyear: %s\n", db ? ::sqlite3_errmsg(db) : ::sqlite3_errstr(code));
            std::exit(1);
        }
    }

    sqlite3 *db = nullptr;
    sqlite3_stmt *gameRow = nullptr;
    sqlite3_stmt *answerRow = nullptr;
};

// The register made afresh by the referee's own code: its tables, id and version.
void makeRegister(const std::string &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
    referee::SqliteGradebook book(path, referee::defaultKeptDays);
    book.pupils(referee::Scope{}, [](const referee::Row &) { });
}

// Plays every planned game and writes it; gives how many answers.
long long fill(const std::string &path, const std::vector<Pupil> &pupils, const std::vector<PlannedGame> &planned,
               double yearSeconds, Random &random)
{
    Filler filler(path);
    long long answers = 0;
    const std::time_t first = planned.front().started;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const Pupil &pupil = pupils[std::size_t(planned[i].pupil)];
        const std::time_t started = planned[i].started;
        const Game game = play(pupil, started, double(started - first) / yearSeconds, random);
        const auto name = std::uniform_int_distribution<std::size_t>(0, pupil.names.size() - 1)(random);
        filler.add(static_cast<long long>(i + 1), pupil, pupil.names[name], started, game);
        answers += static_cast<long long>(game.answers.size());
    }
    filler.finish();
    return answers;
}

long long sizeOnDisk(const std::string &path)
{
    long long total = 0;
    for (const char *suffix : {"", "-wal", "-shm"}) {
        struct stat info = {};
        if (::stat((path + suffix).c_str(), &info) == 0)
            total += info.st_size;
    }
    return total;
}

std::string dayText(std::time_t moment)
{
    struct tm day = {};
    ::localtime_r(&moment, &day);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s FILE [PUPILS GAMES [FIRST_YEAR]]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int pupilCount = argc > 2 ? std::atoi(argv[2]) : 200;
    const int gameCount = argc > 3 ? std::atoi(argv[3]) : 30000;
    const int firstYear = argc > 4 ? std::atoi(argv[4]) : lastEndedYear();
    if (pupilCount < 1 || gameCount < 0)
        return 2;
    const long long start = monotonicNs();
    Random random(20260915);
    const std::vector<std::time_t> days = schoolDays(firstYear);
    const std::vector<Pupil> pupils = makePupils(pupilCount, random);
    const std::vector<PlannedGame> planned = plan(pupils, gameCount, days, random);
    try {
        makeRegister(path);
    } catch (const referee::Failure &failure) {
        std::fprintf(stderr, "bench_schoolyear: %s: %s\n", failure.path.c_str(), failure.reason.c_str());
        return 1;
    }
    // No games: the register as a referee makes it, the window's floor.
    const long long answers = planned.empty() ? 0 : fill(path, pupils, planned, double(days.back() - days.front()), random);
    std::printf("from %s\nto %s\ngames %zu\nanswers %lld\n", dayText(days.front()).c_str(), dayText(days.back()).c_str(),
                planned.size(), answers);
    std::printf("generate_ns %lld\n", monotonicNs() - start);
    std::printf("size_bytes %lld\n", sizeOnDisk(path));
    return 0;
}
