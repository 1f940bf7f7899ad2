// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "posixio.h"

#include <unistd.h>

namespace protocol {

// Maps an errno value to a fixed Italian phrase. Some values share one phrase: EACCES with EPERM,
// EMFILE with ENFILE, ECONNRESET with EPIPE. Any value without a case gets its number appended, so
// 1234 gives "errore di sistema 1234".
std::string reasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "permesso negato";
    case ENOENT:
        return "file o directory inesistente";
    case ENOSPC:
        return "spazio esaurito sul dispositivo";
    case EDQUOT:
        return "quota disco superata";
    case EROFS:
        return "file system in sola lettura";
    case ENOTDIR:
        return "un componente del percorso non è una directory";
    case EISDIR:
        return "è una directory";
    case ELOOP:
        return "è un collegamento simbolico";
    case EIO:
        return "errore di input/output";
    case ENAMETOOLONG:
        return "nome troppo lungo";
    case EFBIG:
        return "file troppo grande";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    case ENOMEM:
        return "memoria esaurita";
    // A socket: the service is stopped, or went away.
    case ECONNREFUSED:
        return "il servizio del record non è attivo";
    case ECONNRESET:
    case EPIPE:
        return "la comunicazione si è interrotta";
    case EAGAIN:
        return "il servizio del record è occupato";
    default:
        return "errore di sistema " + std::to_string(error);
    }
}

// A write may take only part of the bytes: with 10 bytes and a write of 4, those 4 are dropped
// from the view and the remaining 6 go in the next pass.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0)
            return errno;
        // No progress on a non-empty buffer is reported as ENOSPC, so the loop cannot spin
        // forever.
        if (written == 0)
            return ENOSPC;
        bytes.remove_prefix(size_t(written));
    }
    return 0;
}

} // namespace protocol
