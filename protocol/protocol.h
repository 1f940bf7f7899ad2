// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What the game and the referee, the record service, say to each other on
// one stream socket, one game per connection. Plain C++: the referee has no
// Qt.
//
// The game sends one line at a time, each ended by "\n"; the referee answers
// every line:
//   "LEGGI"            -> "RECORD <n> <m>\n" then the score file's n bytes
//                         and the holder file's m bytes
//   "INIZIA"           -> "VIA\n": the fifteen minutes begin
//   "INIZIA <n>"       then the name typed, n bytes (Windows-1252): the same,
//                      and the register keeps the game under that name
//   "DOMANDA"          -> "DOMANDA <base> <exponent>\n"
//   "RISPOSTA <text>"  -> "ESATTO <praise> <right> <wrong>\n"
//                         "SBAGLIATO <expected> <right> <wrong>\n"
//                         "TEMPO <right> <wrong>\n"   the game is over
//                      an answer that comes before its floor is told
//                      its verdict when the floor has passed
//   "REGISTRA <n>"     then the name's n bytes (Windows-1252): stores the
//                      referee's own count of right answers with the name,
//                      if it beats the record; ends the game
//                      -> "SALVATO\n" | "NON BATTUTO\n"
//                         | "DA CONFERMARE\n": it would beat the record, at
//                         a pace no hand keeps; it waits for a teacher
//   "STORIA"           -> "STORIA <n>\n" then n bytes, one line per change of
//                         the record, the last ones: "<date time>\t<score>\t
//                         <account>\t<name>[\t<what> <game>]\n", the score
//                         "-" for a reset
//   "AZZERA"           -> "AZZERATO\n": the record is empty again (teachers)
//   "CONFERMA <game>"  -> "CONFERMATA <1|0>\n": a game held for its pace
//                         takes the record (1), or no longer beats it (0)
//                         (teachers)
//   "ANNULLA <game>"   -> "ANNULLATA <1|0>\n": the game is struck; when it
//                         held the record, the record went back to the one
//                         it replaced (1) (teachers)
// The teacher's register, every game the referee played: a teacher sees
// every pupil, a pupil only their own games. <from> and <to> are days,
// "2026-09-01", or "-" for no bound; <account> "-" is everyone the caller
// may see.
//   "CHI"                          -> "CHI <insegnante|alunno> <account>\n"
//   "ALUNNI <from> <to>"           -> rows: account, games, best, last played,
//                                     then the names typed, most used first
//   "PARTITE <account> <from> <to>"-> rows: number, account, name, started,
//                                     ended, ending, right, wrong
//   "ERRORI <account> <from> <to>" -> rows: kind, count
//   "RISPOSTE <number>"            -> rows: one game's answers (as ESPORTA)
//   "ESPORTA <account> <from> <to>"-> rows: number, time, account, name, base,
//                                     exponent, typed, verdict, kind, millis
//   "CANCELLA <account>"           -> "CANCELLATO <games>\n" (teachers)
// Rows come in pieces, "RIGHE <n>\n" then n bytes of whole rows, each row
// its fields (UTF-8, no control character) joined by "\t" and ended by
// "\n"; the last piece is "RIGHE 0\n". Times are the referee's local time,
// "2026-12-13 10:05:00".
// A failure of the record files: "ERRORE\n<path>\n<reason>\n", the session
// goes on. Anything malformed, out of order or not allowed:
// "ERRORE\n-\n<reason>\n", and the referee ends the session. Reasons are in
// Italian, for the pupil.
#pragma once

#include <cstddef>

namespace protocol {

inline constexpr char readRequest[] = "LEGGI";
inline constexpr char startRequest[] = "INIZIA";
inline constexpr char questionRequest[] = "DOMANDA";
inline constexpr char answerRequest[] = "RISPOSTA";
inline constexpr char saveRequest[] = "REGISTRA";
inline constexpr char historyRequest[] = "STORIA";
inline constexpr char resetRequest[] = "AZZERA";
inline constexpr char confirmRequest[] = "CONFERMA";
inline constexpr char strikeRequest[] = "ANNULLA";
inline constexpr char whoRequest[] = "CHI";
inline constexpr char pupilsRequest[] = "ALUNNI";
inline constexpr char gamesRequest[] = "PARTITE";
inline constexpr char mistakesRequest[] = "ERRORI";
inline constexpr char answersRequest[] = "RISPOSTE";
inline constexpr char exportRequest[] = "ESPORTA";
inline constexpr char eraseRequest[] = "CANCELLA";

inline constexpr char recordReply[] = "RECORD";
inline constexpr char startedReply[] = "VIA";
inline constexpr char questionReply[] = "DOMANDA";
inline constexpr char rightReply[] = "ESATTO";
inline constexpr char wrongReply[] = "SBAGLIATO";
inline constexpr char timeOverReply[] = "TEMPO";
inline constexpr char storedReply[] = "SALVATO";
inline constexpr char notBeatenReply[] = "NON BATTUTO";
inline constexpr char heldReply[] = "DA CONFERMARE";
inline constexpr char historyReply[] = "STORIA";
inline constexpr char resetReply[] = "AZZERATO";
inline constexpr char confirmedReply[] = "CONFERMATA";
inline constexpr char struckReply[] = "ANNULLATA";
inline constexpr char errorReply[] = "ERRORE";
inline constexpr char whoReply[] = "CHI";
inline constexpr char teacherWord[] = "insegnante";
inline constexpr char pupilWord[] = "alunno";
inline constexpr char rowsReply[] = "RIGHE";
inline constexpr char erasedReply[] = "CANCELLATO";
// A bound of a range left open, and every account the caller may see.
inline constexpr char anyValue[] = "-";
// The path of an error that is not about a file.
inline constexpr char noPath[] = "-";

// A record file longer than this is not a record.
inline constexpr std::size_t maxFileSize = 4096;
// The longest name the referee takes, in bytes.
inline constexpr std::size_t maxNameSize = 1024;
// The longest line the referee reads; a typed answer is four characters.
inline constexpr std::size_t maxLineSize = 64;
// How many changes of the record the history keeps.
inline constexpr std::size_t historyLength = 20;
// The most bytes of rows in one piece of a register's reply: a row is
// always shorter. The referee's longest answer: a reply line and two whole
// files, the history, or one such piece.
inline constexpr std::size_t maxPieceSize = 64 * 1024;
inline constexpr std::size_t maxReplySize = 2 * maxFileSize + 4096 + historyLength * (maxNameSize + 256) + maxPieceSize;

// How long the referee waits for the lock before it gives up, and how long
// the game waits for the referee's answer before it stops waiting.
inline constexpr int lockWaitSeconds = 3;
// How long the game waits to be let in while the referee's queue of new
// connections is full.
inline constexpr int connectWaitMilliseconds = 3000;
inline constexpr int replyWaitMilliseconds = 10000;
// How long the referee waits for the game's next line, and the longest a
// session may last: a game, its boxes and its endings fit well within.
inline constexpr int idleSeconds = 20 * 60;
inline constexpr int sessionSeconds = 60 * 60;
// Games one person (an account with its subordinate uids) may hold open at
// once on the machine's referee; all uids that are nobody's share the same
// number; and the games the machine serves at once (see the service unit's
// memory and task bounds).
inline constexpr int connectionsPerAccount = 4;
inline constexpr int connectionsOfUnknownUids = 4;
inline constexpr int gamesPerMachine = 64;

} // namespace protocol
