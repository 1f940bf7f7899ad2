// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registerdesk.h"

#include "protocol.h"

#include <ctime>
#include <sstream>
#include <vector>

namespace referee {

namespace {

// Splits on any run of whitespace, so leading, trailing or doubled blanks add no empty words;
// empty text gives no words.
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        result.push_back(word);
    return result;
}

// An account's name as the system makes them; "-" is everyone's.
bool validAccount(const std::string &text)
{
    // One to 32 characters, each a letter, digit or one of _ - . # $; "-" passes as well, since
    // '-' is allowed.
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                             || c == '_' || c == '-' || c == '.' || c == '#' || c == '$';
        if (!allowed)
            return false;
    }
    return true;
}

// "2026-09-01" as the start of that day, local time; DAYSAFTER moves to
// the start of a later day. "-" is an open bound (0).
bool parseDay(const std::string &text, int daysAfter, std::time_t *value)
{
    if (text == protocol::anyValue) {
        *value = 0;
        return true;
    }
    // Both dashes are checked by position, so "2026-9-01" is refused even though sscanf alone
    // would read it.
    struct tm day = {};
    if (text.size() != 10 || text[4] != '-' || text[7] != '-'
        || std::sscanf(text.c_str(), "%4d-%2d-%2d", &day.tm_year, &day.tm_mon, &day.tm_mday) != 3)
        return false;
    if (day.tm_year < 1970 || day.tm_year > 9999 || day.tm_mon < 1 || day.tm_mon > 12 || day.tm_mday < 1 || day.tm_mday > 31)
        return false;
    day.tm_year -= 1900;
    day.tm_mon -= 1;
    // For the upper bound DAYSAFTER is 1: "2026-12-31" becomes day 32 of December, which mktime
    // normalizes to the start of 2027-01-01, local time.
    day.tm_mday += daysAfter;
    // Lets mktime decide whether daylight saving applies on that day.
    day.tm_isdst = -1;
    *value = ::mktime(&day);
    return *value != std::time_t(-1);
}

bool parseNumber(const std::string &text, long long *value)
{
    // Digits only and at most 18 of them, so stoll never overflows a 64-bit long long and never
    // meets a sign.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::stoll(text);
    return true;
}

std::string rowText(const Row &row)
{
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i)
            text += '\t';
        // Control bytes become blanks so a field cannot add a tab or newline to the row layout;
        // bytes from 0x80 up pass unchanged.
        for (char c : row[i])
            text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    return text + '\n';
}

} // namespace

RegisterDesk::RegisterDesk(Gradebook &book, const Caller &caller, Reply reply)
    : book(book), caller(caller), reply(std::move(reply))
{
}

bool RegisterDesk::handles(const std::string &command)
{
    // WHO, PUPILS, GAMES, MISTAKES, ANSWERS, EXPORT and ERASE in the protocol's own words;
    // anything else belongs to the session.
    for (const char *request : {protocol::whoRequest, protocol::pupilsRequest, protocol::gamesRequest,
                                protocol::mistakesRequest, protocol::answersRequest, protocol::exportRequest,
                                protocol::eraseRequest}) {
        if (command == request)
            return true;
    }
    return false;
}

bool RegisterDesk::serve(const std::string &command, const std::string &argument)
{
    if (command == protocol::whoRequest)
        return argument.empty() ? who() : refuse("messaggio non valido");
    if (command == protocol::answersRequest)
        return oneGame(argument);
    if (command == protocol::eraseRequest)
        return erase(argument);
    // Of the requests handles() lists, only the pupils, games, mistakes and export requests get
    // here.
    return readRows(command, argument);
}

bool RegisterDesk::who()
{
    reply(std::string(protocol::whoReply) + ' ' + (caller.mayReset ? protocol::teacherWord : protocol::pupilWord)
          + ' ' + caller.account + '\n');
    return true;
}

bool RegisterDesk::allowedAccount(const std::string &asked, std::string *account)
{
    // A teacher may ask for any account; "-" becomes the empty account in the scope.
    if (caller.mayReset) {
        *account = asked == protocol::anyValue ? std::string() : asked;
        return true;
    }
    *account = caller.account;
    return asked == protocol::anyValue || asked == caller.account;
}

// ALUNNI <from> <to>, and PARTITE, ERRORI, ESPORTA <account> <from> <to>.
bool RegisterDesk::readRows(const std::string &command, const std::string &argument)
{
    std::vector<std::string> given = words(argument);
    // The pupils request names no account, so "-" is put in front and every reading shares one
    // three-word check.
    if (command == protocol::pupilsRequest)
        given.insert(given.begin(), protocol::anyValue);
    Scope scope;
    if (given.size() != 3 || (given[0] != protocol::anyValue && !validAccount(given[0]))
        || !parseDay(given[1], 0, &scope.from) || !parseDay(given[2], 1, &scope.until))
        return refuse("messaggio non valido");
    if (!allowedAccount(given[0], &scope.account))
        return refuse("puoi vedere solo le tue partite");
    // The last branch serves the export request: answers over the whole scope, with game number 0.
    if (command == protocol::pupilsRequest)
        sendRows([&](const RowSink &sink) { book.pupils(scope, sink); });
    else if (command == protocol::gamesRequest)
        sendRows([&](const RowSink &sink) { book.games(scope, sink); });
    else if (command == protocol::mistakesRequest)
        sendRows([&](const RowSink &sink) { book.mistakes(scope, sink); });
    else
        sendRows([&](const RowSink &sink) { book.answers(scope, 0, sink); });
    return true;
}

// RISPOSTE <number>: one game's answers, a pupil's own only.
bool RegisterDesk::oneGame(const std::string &argument)
{
    long long number = 0;
    if (!parseNumber(argument, &number))
        return refuse("messaggio non valido");
    Scope scope;
    if (!caller.mayReset) {
        // An unknown game gives an empty owner and is not refused here, but the scope still holds
        // the pupil's own account.
        const std::string owner = book.accountOf(number);
        if (!owner.empty() && owner != caller.account)
            return refuse("puoi vedere solo le tue partite");
        scope.account = caller.account;
    }
    sendRows([&](const RowSink &sink) { book.answers(scope, number, sink); });
    return true;
}

bool RegisterDesk::erase(const std::string &argument)
{
    // A malformed account is refused as invalid before the caller's rights are checked.
    if (!validAccount(argument))
        return refuse("messaggio non valido");
    if (!caller.mayReset)
        return refuse(std::string("solo un insegnante (gruppo ") + teachersGroup
                      + ") o l'amministratore può cancellare le partite di un alunno");
    const int erased = book.erase(argument);
    reply(std::string(protocol::erasedReply) + ' ' + std::to_string(erased) + '\n');
    return true;
}

// Rows go out in pieces of whole rows; a piece is sent once it is full, so
// a long reading never sits whole in memory.
void RegisterDesk::sendRows(const std::function<void(const RowSink &)> &read)
{
    std::string piece;
    // Each piece goes as the rows reply word, its byte count and a newline, then the rows.
    const auto flush = [&] {
        reply(std::string(protocol::rowsReply) + ' ' + std::to_string(piece.size()) + '\n' + piece);
        piece.clear();
    };
    read([&](const Row &row) {
        const std::string text = rowText(row);
        // Flushes before the row that would overflow: were the bound 100, rows of 60 and 50 bytes
        // go as two pieces.
        if (piece.size() + text.size() > protocol::maxPieceSize)
            flush();
        // A single row longer than the bound is cut to it, losing its newline.
        piece += text.substr(0, protocol::maxPieceSize);
    });
    if (!piece.empty())
        flush();
    // A final piece of 0 bytes always follows, so the reader knows the rows have ended.
    flush();
}

bool RegisterDesk::refuse(const std::string &reason)
{
    // Three lines: the error word, the no-path marker, the reason; false ends the session.
    reply(std::string(protocol::errorReply) + '\n' + protocol::noPath + '\n' + reason + '\n');
    return false;
}

} // namespace referee
