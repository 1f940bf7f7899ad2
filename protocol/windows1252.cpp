// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "windows1252.h"

#include <array>

namespace protocol {

namespace {

// Bytes 0x80 to 0x9F; the five Windows-1252 leaves undefined are control
// characters (0), like those it shares with Latin-1.
constexpr std::array<char32_t, 32> high = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Encodes C as UTF-8 in at most three bytes. That is enough because its only caller passes either
// a byte below 0x100 or a table entry, all below 0x10000; 0xE9 gives 0xC3 0xA9.
void append(std::string *out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string utf8FromWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = b;
        // Only bytes 0x80 to 0x9F go through the table; its zero entries then fall into the
        // control test below and become blanks, as do C0 controls and DEL.
        if (b >= 0x80 && b < 0xA0)
            c = high[b - 0x80];
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        append(&out, c);
    }
    return out;
}

std::string windows1252FromUtf8(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length; a stray continuation byte, 0x80 to 0xBF, counts as one
        // byte on its own.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(length);
        // Below 0x80 and from 0xA0 to 0xFF the code point is the Windows-1252 byte itself, so 0xC3
        // 0xA9, decoded to 0xE9, is written as the byte 0xE9.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(char(c));
            continue;
        }
        char byte = '?';
        // Otherwise a matching table entry gives the byte 0x80 plus its index.
        for (std::size_t b = 0; b < high.size(); ++b) {
            if (high[b] != 0 && high[b] == c)
                byte = char(0x80 + b);
        }
        out.push_back(byte);
    }
    return out;
}

} // namespace protocol
