// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The program from its command line to its end.
#pragma once

#include <functional>
#include <memory>

class FormsRuntime;

// Answers --help and --version, opens the display, and runs the game in the
// runtime that MAKE builds once the application exists. Returns the exit
// status.
int runProgram(int argc, char *argv[], const std::function<std::unique_ptr<FormsRuntime>()> &make);
