// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What the fuzz targets share: reporting a broken property so that libFuzzer
// keeps the input, and printing texts readably.
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

// Texts with every character outside printable ASCII as \u{XXXX}.
inline std::string shown(const QString &text)
{
    std::string out = "\"";
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\') {
            out += char(u);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%X}", unsigned(u));
            out += buffer;
        }
    }
    return out + "\"";
}

[[noreturn]] inline void fuzzFailure(const char *file, int line, const std::string &what)
{
    std::fprintf(stderr, "\n==== property broken at %s:%d\n%s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailure(__FILE__, __LINE__, std::string("failed: " #condition "\n") + (what));    \
    } while (false)
