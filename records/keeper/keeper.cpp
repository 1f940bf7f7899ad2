// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// vortalmo-keeper: reads and stores the record on behalf of the game.
//
// Installed setgid to the group "games", it is the only program that may
// touch the record directory, so it trusts nothing of its caller: not the
// environment, the umask, the open descriptors, the signal mask, a pending
// timer, nor its arguments and standard input beyond what they must hold.
// Run by an ordinary user on a directory of their own (from the build tree,
// in the tests), it does the same work with no more rights than its caller.
//
// Usage and answers: see protocol.h.
#include "protocol.h"
#include "recorddirectory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#ifndef VORTALMO_RECORD_DIR
#error "VORTALMO_RECORD_DIR must name the record directory"
#endif

#ifdef __SANITIZE_ADDRESS__
// In the sanitizer build: LeakSanitizer checks by tracing the process, which
// a setgid program forbids, so it would fail at every exit.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
#endif

namespace {

// Whatever the caller left behind is put back to a known state before any
// file is touched.
void startClean()
{
    // Descriptors 0, 1 and 2 are open, so that no file we open takes their
    // place; nothing else is open.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd)
            std::_Exit(2);
    }
    if (::close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
    }

    ::clearenv();
    ::umask(007);

    // No signal blocked, every handler at its default, no timer pending.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            std::signal(signal, SIG_DFL);
    }
    const struct itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    // Past a file-size limit a write fails with EFBIG, which the pupil reads
    // as a message, instead of killing the keeper. A reader that went away
    // makes our answer fail, not the keeper die after its work is done.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void say(const std::string &text)
{
    writeAll(STDOUT_FILENO, text);
}

int answerError(const KeeperError &error)
{
    say(std::string(keeper::errorReply) + '\n' + error.path + '\n' + error.reason + '\n');
    return 1;
}

int usage()
{
    static const char text[] = "uso: vortalmo-keeper DIRECTORY leggi | vortalmo-keeper DIRECTORY salva PUNTEGGIO\n";
    writeAll(STDERR_FILENO, text);
    return 2;
}

// A score is what a game can reach: a whole number from 0 to 32767, in
// decimal digits.
bool parseScore(const char *text, int *score)
{
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > 5)
        return false;
    long value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > 32767)
        return false;
    *score = int(value);
    return true;
}

// The player's name, from standard input, at most maxNameSize bytes. A
// control character (a line break, an escape) would break the file's one
// line, so it is stored as a blank.
bool readName(std::string *name)
{
    char buffer[keeper::maxNameSize + 1];
    std::size_t count = 0;
    while (count < sizeof buffer) {
        const ssize_t got = retryInterrupted([&] { return ::read(STDIN_FILENO, buffer + count, sizeof buffer - count); });
        if (got < 0)
            return false;
        if (got == 0)
            break;
        count += std::size_t(got);
    }
    if (count > keeper::maxNameSize)
        return false;
    name->assign(buffer, count);
    for (char &c : *name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    startClean();
    if (argc < 3)
        return usage();
    const std::string directory = withoutTrailingSlashes(argv[1]);
    const std::string operation = argv[2];

    try {
        // With the group's rights, only the record directory that the
        // keeper was built for.
        const bool privileged = ::getegid() != ::getgid() || ::geteuid() != ::getuid();
        if (privileged && directory != withoutTrailingSlashes(VORTALMO_RECORD_DIR))
            failBecause(directory, "non è la directory del record");

        if (operation == keeper::readOperation && argc == 3) {
            RecordDirectory records(directory);
            const RecordPair pair = records.load();
            say(std::string(keeper::recordReply) + ' ' + std::to_string(pair.score.size()) + ' '
                + std::to_string(pair.holder.size()) + '\n' + pair.score + pair.holder);
            return 0;
        }
        if (operation == keeper::saveOperation && argc == 4) {
            int score = 0;
            if (!parseScore(argv[3], &score))
                failBecause(directory, "il punteggio non è un numero da 0 a 32767");
            std::string name;
            if (!readName(&name))
                failBecause(directory, "il nome è troppo lungo");
            RecordDirectory records(directory);
            const bool stored = records.save(score, name);
            say(std::string(stored ? keeper::storedReply : keeper::notBeatenReply) + '\n');
            return 0;
        }
    } catch (const KeeperError &error) {
        return answerError(error);
    }
    return usage();
}
