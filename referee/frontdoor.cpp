// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "frontdoor.h"

#include "admissions.h"
#include "person.h"
#include "posixio.h"
#include "protocol.h"
#include "session.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>


#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace referee {

using protocol::retryInterrupted;

namespace {

// Only ppoll() lets SIGCHLD in, so its handler has nothing to do: the
// interrupted wait is the news.
void onChildEnded(int) { }

void refuse(int fd, const std::string &reason)
{
    const std::string text = std::string(protocol::errorReply) + '\n' + protocol::noPath + '\n' + reason + '\n';
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void reap(Admissions &admissions)
{
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0)
            return;
        // A worker that crashed had a game; only a silent one is a flood's.
        admissions.leave(pid, !(WIFEXITED(status) && WEXITSTATUS(status) == silentExit), monotonicMillis());
    }
}

// Who a uid is, looked up once for a few seconds: a flood's connections
// come from the same few uids, and each lookup reads the account files.
class People
{
public:
    Person of(uid_t uid)
    {
        const Admissions::Millis at = monotonicMillis();
        const auto found = known.find(uid);
        if (found != known.end() && at - found->second.second < keptFor)
            return found->second.first;
        if (known.size() >= most)
            known.clear();
        Person person = personOf(uid);
        known[uid] = {person, at};
        return person;
    }

private:
    static constexpr Admissions::Millis keptFor = 5000;
    static constexpr std::size_t most = 4096;
    std::map<uid_t, std::pair<Person, Admissions::Millis>> known;
};

// The worker: nothing of the front door but the connection, as standard
// input, and the signals as a fresh process has them.
[[noreturn]] void runWorker(int listener, int connection, const sigset_t &mask, const std::function<int(int)> &game)
{
    ::close(listener);
    std::signal(SIGCHLD, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (::dup2(connection, STDIN_FILENO) != STDIN_FILENO)
        std::_Exit(1);
    ::close(connection);
    std::_Exit(game(STDIN_FILENO));
}

void admit(int listener, int connection, Admissions &admissions, People &people, const sigset_t &mask,
           const std::function<int(int)> &game)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return;
    const Person person = people.of(peer.uid);
    const std::string refusal = admissions.refusalFor(person, monotonicMillis());
    if (!refusal.empty()) {
        refuse(connection, refusal);
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        runWorker(listener, connection, mask, game);
    if (pid < 0) {
        // The service's task or memory bound: the machine is full.
        refuse(connection, "il servizio del record è occupato: riprova tra poco");
        return;
    }
    admissions.enter(pid, person);
}

} // namespace

int serveFrontDoor(int listener, const std::function<int(int)> &game)
{
    const int flags = ::fcntl(listener, F_GETFL);
    if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0)
        return 1;
    sigset_t childOnly;
    sigset_t mask;
    sigemptyset(&childOnly);
    sigaddset(&childOnly, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &childOnly, &mask);
    struct sigaction action = {};
    action.sa_handler = onChildEnded;
    action.sa_flags = SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, nullptr);

    Admissions admissions({protocol::connectionsPerAccount, protocol::connectionsOfUnknownUids, protocol::gamesPerMachine});
    People people;
    for (;;) {
        reap(admissions);
        struct pollfd wanted = {listener, POLLIN, 0};
        // Out of descriptors or memory for a moment: try again shortly.
        const struct timespec pause = {0, 100 * 1000 * 1000};
        bool starved = false;
        // With no game left it ends after a while: systemd starts it again
        // on the next connection, so an upgraded referee takes over.
        const struct timespec idle = {protocol::idleSeconds, 0};
        const int ready = ::ppoll(&wanted, 1, admissions.open() == 0 ? &idle : nullptr, &mask);
        if (ready == 0 && admissions.open() == 0)
            return 0;
        if (ready <= 0)
            continue;
        for (;;) {
            const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                starved = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                break;
            }
            admit(listener, connection, admissions, people, mask, game);
            ::close(connection);
            reap(admissions);
        }
        if (starved)
            ::ppoll(nullptr, 0, &pause, &mask);
    }
}

} // namespace referee
