// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "program.h"

#include "commandline.h"
#include "formsruntime.h"
#include "teachertools.h"

#include <QApplication>
#include <QStyleFactory>

int runProgram(int argc, char *argv[], const std::function<std::unique_ptr<FormsRuntime>()> &make)
{
    if (const auto status = CommandLine::handle(argc, argv))
        return *status;
    if (const auto tool = CommandLine::teacherTool(argc, argv); tool != CommandLine::TeacherTool::None) {
        QCoreApplication application(argc, argv);
        connection::RefereeConnection referee(connection::RefereeConnection::placeOfProgram());
        return tool == CommandLine::TeacherTool::ShowRecord ? showRecord(referee) : resetRecord(referee);
    }
    CommandLine::DisplayGuard guard;
    QApplication application(argc, argv);
    guard.release();
    // The classic 3-D frames of the game's controls.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    return make()->run();
}
