// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "referee.h"

#include "caller.h"
#include "frontdoor.h"
#include "failure.h"
#include "fileio.h"
#include "posixio.h"
#include "protocol.h"
#include "keptdays.h"
#include "recorddirectory.h"
#include "session.h"
#include "sqlitegradebook.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace referee {

namespace {

// Whatever started us is put back to a known state before any file is
// touched: descriptors 0 to 2 open and nothing else, no environment, our own
// umask, no signal blocked or caught, no timer pending.
void startClean(int keep)
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd)
            std::_Exit(2);
    }
    const unsigned first = keep >= 3 ? unsigned(keep) + 1 : 3;
    if (::close_range(first, ~0U, 0) != 0) {
        for (int fd = int(first); fd < 1024; ++fd)
            ::close(fd);
    }
    ::clearenv();
    ::umask(007);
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
    // as a message; a game that went away makes our answer fail, not us die.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// The listening socket systemd passed us (sd_listen_fds(3)'s convention:
// LISTEN_PID is ours, LISTEN_FDS is 1, the socket is descriptor 3), or -1.
int passedListener()
{
    const char *pid = std::getenv("LISTEN_PID");
    const char *count = std::getenv("LISTEN_FDS");
    if (!pid || !count || std::strcmp(count, "1") != 0 || std::to_string(::getpid()) != pid)
        return -1;
    const int fd = 3;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int usage()
{
    protocol::writeAll(STDERR_FILENO, "uso: vortalmo-referee [--personale DIRECTORY [--registro FILE]]  (il gioco lo avvia da sé)\n");
    return 2;
}

// An answer the game does not take within this time is dropped.
void boundSends(int fd)
{
    const struct timeval timeout = {protocol::replyWaitMilliseconds / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// One game on the connection FD, kept in the register at REGISTERFILE
// (none: not kept).
int serveGame(int fd, const std::string &directory, const std::string &registerFile, const Settings &settings)
{
    Caller caller;
    try {
        caller = identifyCaller(fd);
    } catch (const Failure &error) {
        protocol::writeAll(STDERR_FILENO, "vortalmo-referee: " + error.reason + '\n');
        return usage();
    }
    boundSends(fd);
    SqliteGradebook book(registerFile, keptDays(settings.registerSettings));
    Session session(fd, caller, directory, registerFile.empty() ? nullptr : &book, settings.paced);
    session.run();
    return session.heard() ? 0 : silentExit;
}

} // namespace

int run(int argc, char *argv[], const Settings &settings)
{
    const int listener = passedListener();
    startClean(listener);
    std::string directory = settings.recordDirectory;
    const bool personal = (argc == 3 || argc == 5) && std::strcmp(argv[1], "--personale") == 0;
    if (personal)
        directory = argv[2];
    else if (argc != 1)
        return usage();
    if (argc == 5 && std::strcmp(argv[3], "--registro") != 0)
        return usage();
    const std::string personalRegister = argc == 5 ? argv[4] : "";
    directory = withoutTrailingSlashes(directory);
    if (personal)
        return serveGame(STDIN_FILENO, directory, personalRegister, settings);
    if (listener < 0) {
        protocol::writeAll(STDERR_FILENO, "vortalmo-referee: systemd non gli ha passato il socket del servizio\n");
        return usage();
    }
    // The machine's referee: each game in a worker of its own.
    return serveFrontDoor(listener, [&](int fd) { return serveGame(fd, directory, settings.registerFile, settings); });
}

} // namespace referee
