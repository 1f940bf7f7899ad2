// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The register's requests on a connection (protocol.h): it reads what the
// caller asks, decides from the kernel's word on who the caller is what
// they may see, and sends the rows in pieces no bigger than the protocol's
// bound. A teacher sees every pupil; a pupil only their own games.
#pragma once

#include "caller.h"
#include "gradebook.h"

#include <functional>
#include <string>

namespace referee {

class RegisterDesk
{
public:
    using Reply = std::function<void(const std::string &)>;

    RegisterDesk(Gradebook &book, const Caller &caller, Reply reply);

    // Whether COMMAND is one of the register's requests.
    static bool handles(const std::string &command);

    // Serves one request. False when it is refused, and the session ends;
    // a register that fails throws Failure.
    bool serve(const std::string &command, const std::string &argument);

private:
    bool who();
    bool readRows(const std::string &command, const std::string &argument);
    bool oneGame(const std::string &argument);
    bool erase(const std::string &argument);
    // The account a reading may cover, or false when the caller may not.
    bool allowedAccount(const std::string &asked, std::string *account);
    void sendRows(const std::function<void(const RowSink &)> &read);
    bool refuse(const std::string &reason);

    Gradebook &book;
    Caller caller;
    Reply reply;
};

} // namespace referee
