// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Reading numbers out of texts, and the 8-bit character set of the record
// files, on arbitrary input.
//
// The input is read three ways: as UTF-8, as Latin-1 and as raw UTF-16, so
// both the characters a player can type and whatever a record file holds
// come through.
#include "fuzzcheck.h"
#include "ansi.h"
#include "values.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct Outcome
{
    std::optional<double> value;
    int error = 0;
};

template<typename Function>
Outcome attempt(Function function, const QString &text)
{
    try {
        return {function(text), 0};
    } catch (const RuntimeError &error) {
        return {std::nullopt, error.number};
    }
}

void checkNumbers(const QString &text)
{
    const Outcome loose = attempt(numericValue, text);
    // Reading the leading number never fails: a number beyond a double reads
    // as an infinity, and the result is never NaN.
    FUZZ_CHECK(loose.value.has_value(), "numericValue(" + shown(text) + ") raised error " + std::to_string(loose.error));
    FUZZ_CHECK(!std::isnan(*loose.value), "numericValue(" + shown(text) + ") is NaN");

    const Outcome strict = attempt(textToDouble, text);
    FUZZ_CHECK(strict.value || strict.error == 6 || strict.error == 13,
               "textToDouble(" + shown(text) + ") raised error " + std::to_string(strict.error));
    if (!strict.value)
        return;
    FUZZ_CHECK(std::isfinite(*strict.value), "textToDouble(" + shown(text) + ") is not finite");

    // A text that is a whole number, blanks around it aside, reads the same
    // both ways.
    const QString trimmed = text.trimmed();
    const Outcome again = attempt(numericValue, trimmed);
    FUZZ_CHECK(again.value && *again.value == *strict.value,
               "textToDouble(" + shown(text) + ") = " + std::to_string(*strict.value) + " but numericValue("
                       + shown(trimmed) + ") = " + (again.value ? std::to_string(*again.value) : "error " + std::to_string(again.error)));
}

// A double written with all its digits reads back exactly.
void checkWrittenDouble(const uint8_t *data, size_t size)
{
    if (size < sizeof(double))
        return;
    double value;
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value))
        return;
    const QString written = QString::number(value, 'g', 17);
    const Outcome loose = attempt(numericValue, written);
    FUZZ_CHECK(loose.value && *loose.value == value, "numericValue(" + shown(written) + ") does not give the value back");
    const Outcome strict = attempt(textToDouble, QStringLiteral("  ") + written + QStringLiteral(" "));
    FUZZ_CHECK(strict.value && *strict.value == value, "textToDouble(" + shown(written) + ") does not give the value back");
}

const QString &windows1252Characters()
{
    static const QString all = [] {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        return fromAnsi(bytes);
    }();
    return all;
}

void checkCharacterSet(const QByteArray &bytes, const QString &anyText)
{
    // Every byte is a character, and writing the characters gives the bytes back.
    const QString text = fromAnsi(bytes);
    FUZZ_CHECK(text.size() == bytes.size(), "fromAnsi changed the length");
    FUZZ_CHECK(toAnsi(text) == bytes, "toAnsi(fromAnsi(bytes)) differs from the bytes, text " + shown(text));
    // A text made only of Windows-1252 characters survives the round trip.
    FUZZ_CHECK(fromAnsi(toAnsi(text)) == text, "fromAnsi(toAnsi(s)) differs from " + shown(text));

    // Any other text: one byte per UTF-16 unit, "?" for what the set lacks.
    const QByteArray written = toAnsi(anyText);
    FUZZ_CHECK(written.size() == anyText.size(), "toAnsi changed the length of " + shown(anyText));
    const QString back = fromAnsi(written);
    for (qsizetype i = 0; i < anyText.size(); ++i) {
        const bool held = windows1252Characters().contains(anyText.at(i));
        FUZZ_CHECK(back.at(i) == (held ? anyText.at(i) : QChar(u'?')),
                   "character " + std::to_string(i) + " of " + shown(anyText) + " came back as " + shown(back.mid(i, 1)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString utf8 = QString::fromUtf8(bytes);
    const QString latin1 = QString::fromLatin1(bytes);
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const QString utf16 = QString::fromStdU16String(units);

    checkNumbers(utf8);
    checkNumbers(latin1);
    checkNumbers(utf16);
    checkNumbers(fromAnsi(bytes));
    checkWrittenDouble(data, size);
    checkCharacterSet(bytes, utf8);
    checkCharacterSet(bytes, utf16);
    return 0;
}
