// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Clocks and memory figures shared by the bench programs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>

#include <sys/resource.h>

// Wall-clock time in nanoseconds: the driver script starts its stopwatch on
// the same clock before it starts the process.
inline long long realtimeNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

inline long long monotonicNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process, user and system, in nanoseconds.
inline long long processCpuNs()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval &tv) { return tv.tv_sec * 1000000000LL + tv.tv_usec * 1000LL; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// A "VmHWM"-style line of /proc/self/status, in KiB.
inline long statusKiB(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%ld", &value);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// With BENCH_SMAPS set, the memory map behind the figures is copied to that
// file, to see where the memory went.
inline void dumpSmaps()
{
    const char *path = std::getenv("BENCH_SMAPS");
    if (!path)
        return;
    FILE *in = std::fopen("/proc/self/smaps", "r");
    FILE *out = std::fopen(path, "w");
    char buffer[4096];
    size_t n;
    while (in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}
