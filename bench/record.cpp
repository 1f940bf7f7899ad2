// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record and the judging as the game does them: through the referee,
// started by the game over a socket pair on a record of its own, with the
// same protocol code as the machine's referee. Beside each figure, a floor
// taken in the same run: the same work with "cat" as the other end.
//
//   bench_record REFEREE DIR N [REGISTER]   prints N lines of each:
//     "start_ns"  a new game: the referee started, the game begun, the
//                 record read
//     "judge_ns"  one answer sent and its verdict back (the answer comes
//                 after the referee's floor, as a pupil's does)
//     "held_ns"   a quick answer sent at once after its question: how much
//                 later than its floor the verdict came back, counted from
//                 before the question was asked (so at most that)
//     "save_ns"   a beaten record stored (the record is reset before each)
//     "floor_start_ns" "cat" started and one line there and back
//     "floor_trip_ns"  one line there and back through "cat"
//   and "referee_rss_kib" / "referee_hwm_kib", the referee's memory at the
//   end of a game. With REGISTER, the referee keeps its register there
//   (each game begun, each answer judged written to it); none otherwise.
#include "answerfloor.h"
#include "benchclock.h"
#include "refereeconnection.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pupil's answer, past the floor of the longest answer.
constexpr auto pupilPause = std::chrono::milliseconds(1300);

int power(const PosedQuestion &question)
{
    int result = 1;
    for (int i = 0; i < question.exponent.toInt(); ++i)
        result *= question.base.toInt();
    return result;
}

// One line to "cat" and back; the socket pair and the process are what the
// game's own referee costs at the least.
long long catRoundTrip(int fd)
{
    const long long start = monotonicNs();
    ::send(fd, "LEGGI\n", 6, MSG_NOSIGNAL);
    char reply[16];
    std::size_t got = 0;
    while (got < 6) {
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0)
            std::exit(1);
        got += std::size_t(n);
    }
    return monotonicNs() - start;
}

void floors(int count)
{
    for (int i = 0; i < count; ++i) {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
        char *argv[] = {const_cast<char *>("/bin/cat"), nullptr};
        char *noEnvironment[] = {nullptr};
        const long long start = monotonicNs();
        pid_t pid = -1;
        ::posix_spawn(&pid, "/bin/cat", &actions, nullptr, argv, noEnvironment);
        ::close(pair[1]);
        catRoundTrip(pair[0]);
        std::printf("floor_start_ns %lld\n", monotonicNs() - start);
        std::printf("floor_trip_ns %lld\n", catRoundTrip(pair[0]));
        ::close(pair[0]);
        posix_spawn_file_actions_destroy(&actions);
        ::waitpid(pid, nullptr, 0);
    }
}

// The game's only child: its referee.
long refereeKiB(const char *field)
{
    std::ifstream children("/proc/self/task/" + std::to_string(::getpid()) + "/children");
    std::string pid;
    if (!(children >> pid))
        return -1;
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    const std::string wanted = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(wanted, 0) == 0)
            return std::atol(line.c_str() + wanted.size());
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s REFEREE DIR N [REGISTER]\n", argv[0]);
        return 2;
    }
    connection::RefereeConnection::Place place;
    place.refereeProgram = QString::fromLocal8Bit(argv[1]);
    place.personalDirectory = QString::fromLocal8Bit(argv[2]);
    if (argc > 4)
        place.personalRegister = QString::fromLocal8Bit(argv[4]);
    const int count = std::atoi(argv[3]);
    connection::RefereeConnection referee(place);
    try {
        for (int i = 0; i < count; ++i) {
            const long long start = monotonicNs();
            referee.startGame(QByteArray());
            const StoredRecord record = referee.readRecord();
            std::printf("start_ns %lld\n", monotonicNs() - start);
            (void)record;
            const PosedQuestion question = referee.nextQuestion();
            std::this_thread::sleep_for(pupilPause);
            const QString typed = QString::number(power(question));
            const long long enter = monotonicNs();
            const Verdict verdict = referee.judge(typed);
            std::printf("judge_ns %lld\n", monotonicNs() - enter);
            if (verdict.outcome != Verdict::Outcome::Right)
                throw FileError{typed, QStringLiteral("not judged right")};
            const long long asked = monotonicNs();
            const QString quick = QString::number(power(referee.nextQuestion()));
            if (referee.judge(quick).outcome != Verdict::Outcome::Right)
                throw FileError{quick, QStringLiteral("not judged right")};
            const long long floorNs = rules::answerFloor(quick.toStdString()) * 1000000;
            std::printf("held_ns %lld\n", monotonicNs() - asked - floorNs);
            std::printf("referee_rss_kib %ld\nreferee_hwm_kib %ld\n", refereeKiB("VmRSS"), refereeKiB("VmHWM"));
            const long long save = monotonicNs();
            if (referee.saveRecord(QByteArrayLiteral("Banco")) != Saved::Stored)
                throw FileError{place.personalDirectory, QStringLiteral("not stored")};
            std::printf("save_ns %lld\n", monotonicNs() - save);
            referee.resetRecord();
        }
    } catch (const FileError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.path), qPrintable(error.reason));
        return 1;
    }
    floors(count);
    return 0;
}
