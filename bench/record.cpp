// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record as the game reads and stores it: each call runs the keeper,
// which takes the lock, reads or writes, flushes and renames.
//
//   bench_record KEEPER DIR N    prints N lines "read_ns <ns>" and N lines
//                                "save_ns <ns>" (every save beats the last)
#include "benchclock.h"
#include "keeperrecordfiles.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s KEEPER DIR N\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    KeeperRecordFiles files(QString::fromLocal8Bit(argv[1]), directory);
    try {
        for (int i = 0; i < count; ++i) {
            const long long start = monotonicNs();
            const StoredRecord record = files.readRecord(directory);
            std::printf("read_ns %lld\n", monotonicNs() - start);
            (void)record;
        }
        for (int i = 0; i < count; ++i) {
            const long long start = monotonicNs();
            if (!files.saveRecord(directory, QString::number(i + 1), QByteArrayLiteral("Banco")))
                throw FileError{directory, QStringLiteral("not stored")};
            std::printf("save_ns %lld\n", monotonicNs() - start);
        }
    } catch (const FileError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.path), qPrintable(error.reason));
        return 1;
    }
    return 0;
}
