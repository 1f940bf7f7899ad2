// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// One record save as the game makes it, with the real record files: the
// exclusive lock on the directory, the score read again, both files written
// to temporaries, flushed and renamed over the old ones, the lock released.
//
//   bench_record DIR N    prints N lines "save_ns <ns>"
#include "benchclock.h"
#include "recordfiles.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR N\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    PosixRecordFiles files(directory);
    const QString score = directory + QStringLiteral("/dasmino.txt");
    const QString holder = directory + QStringLiteral("/ndasmino.txt");
    try {
        for (int i = 0; i < count; ++i) {
            const long long start = monotonicNs();
            files.lock(directory, true);
            files.ensureFile(score);
            const QByteArray before = files.readFile(score);
            files.replaceFiles({{score, QByteArray::number(i + 1) + "\r\n"}, {holder, QByteArrayLiteral("Banco\r\n")}});
            files.unlock();
            std::printf("save_ns %lld\n", monotonicNs() - start);
            (void)before;
        }
    } catch (const FileError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.path), qPrintable(error.reason));
        return 1;
    }
    return 0;
}
