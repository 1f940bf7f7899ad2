// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Who a uid is, as a person: its account, or, for a uid with no account
// that lies in a subordinate range of /etc/subuid (a pupil's rootless
// container), the account that owns the range. Bounds count people, so a
// pupil with 65536 subordinate uids is still one pupil.
#pragma once

#include <string>

#include <sys/types.h>

namespace referee {

struct Person
{
    enum class Kind {
        Account,     // the uid has an account on the machine
        Subordinate, // one of an account's subordinate uids
        Unknown,     // neither: all such uids share one bucket
    };
    Kind kind = Kind::Unknown;
    // The account's uid, or the owner's for a subordinate uid.
    uid_t owner = uid_t(-1);
    // For the history: "alunno1", "alunno1, uid 100006" or "uid 123456".
    std::string name;
};

// Reads the account database and SUBUIDFILE; both small, local files.
Person personOf(uid_t uid, const char *subuidFile = "/etc/subuid");

} // namespace referee
