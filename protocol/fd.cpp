// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fd.h"

#include <cerrno>

#include <unistd.h>

namespace protocol {

void Fd::reset()
{
    if (fd >= 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    fd = -1;
}

} // namespace protocol
