// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The program's command line, read before the toolkit starts so that --help
// and --version answer without a display, and the start of the toolkit
// guarded so that a machine without a display gets one Italian line and
// status 1 instead of the toolkit's abort.
#pragma once

#include <optional>

namespace CommandLine {

// Handles --help, --version and wrong arguments. Returns the status to exit
// with when the program should stop here, nothing when the game may start.
// The toolkit's own display options (-platform, -display) pass through
// untouched.
std::optional<int> handle(int argc, char *argv[]);

// The teachers' options: show the record and its history, or reset it; the
// register's window, its export to a file and a pupil's games erased. Each
// stands alone on the command line, with its one value if it takes one.
enum class TeacherTool {
    None,
    ShowRecord,
    ResetRecord,
    OpenRegister,
    ExportRegister,
    ErasePupil,
    ConfirmGame,
    StrikeGame,
};
struct ToolRequest
{
    TeacherTool tool = TeacherTool::None;
    // The file, the account or the game's number, for the tools that take one.
    const char *value = nullptr;
};
ToolRequest teacherTool(int argc, char *argv[]);

// Between its construction and release(), a fatal message of the toolkit
// (no platform could be started: no display) ends the program with status 1
// and one Italian line; the toolkit's own messages of that time are held
// back, and shown only when the start succeeds.
class DisplayGuard
{
public:
    DisplayGuard();
    ~DisplayGuard();
    void release();

    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;

private:
    bool active = true;
};

} // namespace CommandLine
