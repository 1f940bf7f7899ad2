// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "program.h"

#include "commandline.h"
#include "formsruntime.h"
#include "registerconnection.h"
#include "registertools.h"
#include "registerwindow.h"
#include "teachertools.h"
#include "toolkititalian.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

namespace {

using CommandLine::TeacherTool;

// Runs a teacher's tool with a QCoreApplication only, so no display is opened. The record and game
// tools talk to the referee, the export to the register. Any other tool that reaches this function
// is taken as an erase, with its value as the account.
int runTool(const CommandLine::ToolRequest &request, int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const auto place = connection::RefereeConnection::placeOfProgram();
    if (request.tool == TeacherTool::ShowRecord || request.tool == TeacherTool::ResetRecord) {
        connection::RefereeConnection referee(place);
        return request.tool == TeacherTool::ShowRecord ? showRecord(referee) : resetRecord(referee);
    }
    if (request.tool == TeacherTool::ConfirmGame || request.tool == TeacherTool::StrikeGame) {
        connection::RefereeConnection referee(place);
        // QByteArray::toLongLong gives 0 when the value is not a whole number, so a value such as
        // "abc" asks about game 0.
        const qint64 number = QByteArray(request.value).toLongLong();
        return request.tool == TeacherTool::ConfirmGame ? confirmGame(referee, number) : strikeGame(referee, number);
    }
    connection::RegisterConnection book(place);
    if (request.tool == TeacherTool::ExportRegister)
        return exportRegister(book, QFile::decodeName(request.value));
    return erasePupil(book, QString::fromLocal8Bit(request.value));
}

// The register's window, with the toolkit's own texts (its file dialog, its
// calendar) in Italian from the start.
int runRegister()
{
    // ToolkitItalian's constructor uses QCoreApplication::instance(), so it must be built after
    // the QApplication. load() puts the translation in place at once rather than waiting for the
    // first context menu.
    ToolkitItalian italian;
    italian.load();
    connection::RegisterConnection book(connection::RefereeConnection::placeOfProgram());
    gradebook::RegisterWindow window(book);
    window.show();
    return QApplication::exec();
}

} // namespace

// The order matters. --help and --version end the program first. Teacher tools then run without a
// QApplication. The guard spans only the construction of the QApplication and is released once it
// exists. Only after that does the register or the game start.
int runProgram(int argc, char *argv[], const std::function<std::unique_ptr<FormsRuntime>()> &make)
{
    if (const auto status = CommandLine::handle(argc, argv))
        return *status;
    const CommandLine::ToolRequest request = CommandLine::teacherTool(argc, argv);
    if (request.tool != TeacherTool::None && request.tool != TeacherTool::OpenRegister)
        return runTool(request, argc, argv);
    CommandLine::DisplayGuard guard;
    QApplication application(argc, argv);
    guard.release();
    if (request.tool == TeacherTool::OpenRegister)
        return runRegister();
    // The classic 3-D frames of the game's controls.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // MAKE is called only now, with the application and its style in place; the runtime it builds
    // lives until run() returns the exit code.
    return make()->run();
}
