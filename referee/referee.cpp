// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "referee.h"

#include "caller.h"
#include "failure.h"
#include "fileio.h"
#include "posixio.h"
#include "protocol.h"
#include "session.h"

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
void startClean()
{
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

int usage()
{
    protocol::writeAll(STDERR_FILENO, "uso: vortalmo-referee [--personale DIRECTORY]  (il gioco lo avvia da sé)\n");
    return 2;
}

// An answer the game does not take within this time is dropped.
void boundSends(int fd)
{
    const struct timeval timeout = {protocol::replyWaitMilliseconds / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

void refuseAndEnd(int fd, const std::string &path, const std::string &reason)
{
    const std::string text = std::string(protocol::errorReply) + '\n' + path + '\n' + reason + '\n';
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

int run(int argc, char *argv[], const Settings &settings)
{
    startClean();
    const int fd = STDIN_FILENO;
    std::string directory = settings.recordDirectory;
    const bool personal = argc == 3 && std::strcmp(argv[1], "--personale") == 0;
    if (personal)
        directory = argv[2];
    else if (argc != 1)
        return usage();
    directory = withoutTrailingSlashes(directory);

    Caller caller;
    try {
        caller = identifyCaller(fd);
    } catch (const Failure &error) {
        protocol::writeAll(STDERR_FILENO, "vortalmo-referee: " + error.reason + '\n');
        return usage();
    }
    boundSends(fd);

    // On the machine's referee, one account holds only a few games at once:
    // a pupil who opens connections by the hundred takes no one else's.
    protocol::Fd slot;
    if (!personal) {
        slot = takeConnectionSlot(settings.slotDirectory, caller.uid);
        if (!slot.valid()) {
            refuseAndEnd(fd, protocol::noPath,
                         "hai già " + std::to_string(protocol::connectionsPerAccount) + " partite aperte: chiudine una");
            // A refusal is the referee doing its work: a failure would leave
            // a failed unit in systemd for every connection a pupil opens.
            return 0;
        }
    }
    Session(fd, caller, directory, settings.answerFloor).run();
    return 0;
}

} // namespace referee
