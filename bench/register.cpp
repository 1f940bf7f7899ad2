// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register on a whole school year (bench_schoolyear makes
// one), read through the referee as the game reads it: the referee program
// started for each reading on the player's own register.
//
//   bench_register REFEREE REGISTER FROM TO window
//     The register's window, as "vortalmo --registro" opens it, on the days
//     FROM to TO (yyyy-MM-dd) as a teacher sets them; the first pupil is
//     selected, as the window does by itself. Prints "construct_ns" (the
//     constructor, which reads today's school year), "open_ns" (from the
//     constructor to the first pupil's games chart painted), "pupils_rows",
//     "games_rows" and "vmhwm_kib" then.
//   bench_register REFEREE REGISTER FROM TO export N FILE
//     One class's export: the first N pupils' answers, one pupil at a time,
//     written to FILE as the window writes its CSV. Prints "export_ns"
//     (first request to the file in place), "export_cpu_ns" (the CPU time
//     of this program and its referees meanwhile: steadier than the clock
//     on a busy machine), "export_rows" and "export_bytes".
#include "benchclock.h"
#include "csvexport.h"
#include "registerconnection.h"
#include "registerwindow.h"
#include "toolkititalian.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// CPU time of this program and of the referees it has reaped.
long long familyCpuNs()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ns = [](const timeval &tv) { return tv.tv_sec * 1000000000LL + tv.tv_usec * 1000LL; };
    return processCpuNs() + ns(usage.ru_utime) + ns(usage.ru_stime);
}

struct Setting
{
    connection::RefereeConnection::Place place;
    RegisterRange range;
};

// Reports once the games chart has been painted with the pupil's games.
class ChartPainted : public QObject
{
public:
    ChartPainted(long long start) : start(start) { }
    void watch(gradebook::RegisterWindow *shown) { window = shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (window && !seen && event->type() == QEvent::Paint && widget && inGamesChart(widget)) {
            seen = true;
            // The turn after the paint: the back buffer has gone to the display.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    static bool inGamesChart(const QWidget *widget)
    {
        for (; widget; widget = widget->parentWidget()) {
            if (widget->objectName() == QLatin1String("gamesChart"))
                return true;
        }
        return false;
    }

    void report()
    {
        const long long end = monotonicNs();
        const auto rows = [this](const char *name) {
            return window->findChild<QTableWidget *>(QLatin1String(name))->rowCount();
        };
        std::printf("open_ns %lld\npupils_rows %d\ngames_rows %d\n", end - start, rows("pupils"), rows("games"));
        dumpSmaps();
        std::printf("vmhwm_kib %ld\n", statusKiB("VmHWM"));
        std::fflush(stdout);
        std::_Exit(0);
    }

    long long start;
    gradebook::RegisterWindow *window = nullptr;
    bool seen = false;
};

// The teacher sets the days; the window reads the register once, for both.
void chooseDays(gradebook::RegisterWindow &window, const RegisterRange &range)
{
    auto *from = window.findChild<QDateEdit *>(QStringLiteral("from"));
    {
        const QSignalBlocker quiet(from);
        from->setDate(range.from);
    }
    window.findChild<QDateEdit *>(QStringLiteral("to"))->setDate(range.to);
}

int openWindow(int argc, char *argv[], const Setting &setting)
{
    QApplication application(argc, argv);
    // As runRegister(): the toolkit's own texts in Italian from the start.
    ToolkitItalian italian;
    italian.load();
    connection::RegisterConnection book(setting.place);
    const long long start = monotonicNs();
    ChartPainted painted(start);
    application.installEventFilter(&painted);
    gradebook::RegisterWindow window(book);
    std::printf("construct_ns %lld\n", monotonicNs() - start);
    chooseDays(window, setting.range);
    painted.watch(&window);
    window.show();
    return application.exec();
}

// The class: the first COUNT accounts of the range, as the window lists them.
QStringList firstPupils(connection::RegisterConnection &book, const RegisterRange &range, int count)
{
    QStringList accounts;
    for (const PupilRow &pupil : book.pupils(range)) {
        if (accounts.size() < count)
            accounts.append(pupil.account);
    }
    return accounts;
}

int exportClass(int argc, char *argv[], const Setting &setting, int count, const QString &path)
{
    QCoreApplication application(argc, argv);
    connection::RegisterConnection book(setting.place);
    const QStringList accounts = firstPupils(book, setting.range, count);
    qint64 rows = 0;
    const long long start = monotonicNs();
    const long long cpu = familyCpuNs();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    gradebook::writeCsv(file, {}, true);
    for (const QString &account : accounts) {
        book.exportAnswers(setting.range, account, [&](const QList<AnswerRow> &piece) {
            gradebook::writeCsv(file, piece, false);
            rows += piece.size();
        });
    }
    if (!file.commit())
        return 1;
    const long long end = monotonicNs();
    std::printf("export_ns %lld\nexport_cpu_ns %lld\nexport_rows %lld\nexport_bytes %lld\n", end - start,
                familyCpuNs() - cpu, rows, QFileInfo(path).size());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool window = argc == 6 && std::strcmp(argv[5], "window") == 0;
    const bool exporting = argc == 8 && std::strcmp(argv[5], "export") == 0;
    if (!window && !exporting) {
        std::fprintf(stderr, "usage: %s REFEREE REGISTER FROM TO window | ... export N FILE\n", argv[0]);
        return 2;
    }
    Setting setting;
    setting.place.refereeProgram = QString::fromLocal8Bit(argv[1]);
    setting.place.personalRegister = QString::fromLocal8Bit(argv[2]);
    // The player's own record directory beside the register, as the game has it.
    setting.place.personalDirectory = QFileInfo(setting.place.personalRegister).absolutePath();
    setting.range = {QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate),
                     QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate)};
    try {
        if (window)
            return openWindow(argc, argv, setting);
        return exportClass(argc, argv, setting, std::atoi(argv[6]), QString::fromLocal8Bit(argv[7]));
    } catch (const FileError &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.path), qPrintable(error.reason));
        return 1;
    }
}
