// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game speaks Windows-1252 (the record files' names, the answer box);
// the register and its export keep UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// TEXT in UTF-8. A control character, which would break a row of the
// register's replies or of its export, becomes a blank.
std::string utf8FromWindows1252(std::string_view text);

// TEXT, UTF-8 as the register keeps a name, back in Windows-1252: what the
// record's holder file holds. A character it has no byte for is "?".
std::string windows1252FromUtf8(std::string_view text);

} // namespace protocol
