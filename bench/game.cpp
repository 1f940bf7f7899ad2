// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game itself, started as app/main.cpp starts it, with a script that
// plays through the real window and boxes and takes the figures.
//
//   bench_game DIR startup   quits when its first window, the name prompt,
//                            is mapped; prints "mapped_ns <CLOCK_REALTIME ns>"
//   bench_game DIR game N [REGISTER]
//                            types a name 300 ms after the prompt shows (no
//                            pupil is quicker), answers N questions, each 1.3 to 2.5 s after it shows (past any answer's floor; Enter on
//                            the answer box, as a player does), leaves with
//                            Exit and Yes; prints "question_ns" (name
//                            accepted to the first question painted),
//                            "answer_ns" lines (Enter to the counters
//                            repainted) and "vmhwm_kib" at the end; the
//                            referee keeps its register in REGISTER when
//                            given, none otherwise, so that the register's
//                            cost shows beside the game without it
//   bench_game DIR idle S    types a name, then leaves the game alone for S
//                            seconds while the clock runs; prints
//                            "idle_cpu_ns" and "idle_wall_ns"
//
// DIR is the record directory; the bench gives a fresh temporary one.
#include "benchclock.h"
#include "firstmap.h"
#include "formlabel.h"
#include "formsruntime.h"
#include "tavolaform.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Mode { Startup, Game, Idle };

constexpr int readingMs = 300;

class Script : public QObject
{
public:
    Script(Mode mode, int count) : mode(mode), count(count) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(widget))
                answerBox(box);
        } else if (event->type() == QEvent::Paint) {
            painted(widget);
        }
        return false;
    }

private:
    void painted(QWidget *widget)
    {
        QWidget *window = widget->window();
        if (auto *prompt = qobject_cast<QInputDialog *>(window); prompt && !namePainted) {
            namePainted = true;
            // A pupil reads the prompt and types a name: never faster than this.
            QTimer::singleShot(readingMs, prompt, [this, prompt] { namePrompted(prompt); });
        } else if (qobject_cast<TavolaForm *>(window) && nameAccepted && !questionPainted) {
            questionPainted = true;
            QTimer::singleShot(0, this, [this] { firstQuestion(); });
        } else if (waitingForCounters && widget->objectName() == QLatin1String("lblScore2")) {
            waitingForCounters = false;
            QTimer::singleShot(0, this, [this] { countersRepainted(); });
        }
    }

    void namePrompted(QInputDialog *prompt)
    {
        prompt->setTextValue(QStringLiteral("Banco"));
        nameAccepted = true;
        nameAcceptedAt = monotonicNs();
        prompt->accept();
    }

    void firstQuestion()
    {
        std::printf("question_ns %lld\n", monotonicNs() - nameAcceptedAt);
        std::fflush(stdout);
        if (mode == Mode::Idle) {
            idleCpu = processCpuNs();
            idleWall = monotonicNs();
            QTimer::singleShot(count * 1000, this, [this] {
                std::printf("idle_cpu_ns %lld\nidle_wall_ns %lld\n", processCpuNs() - idleCpu, monotonicNs() - idleWall);
                std::fflush(stdout);
                std::_Exit(0);
            });
            return;
        }
        QTimer::singleShot(0, this, [this] { answer(); });
    }

    // Boxes are answered as soon as they show: OK, or Yes at the end.
    void answerBox(QMessageBox *box)
    {
        QTimer::singleShot(0, box, [box] {
            for (QAbstractButton *button : box->buttons()) {
                const auto role = box->buttonRole(button);
                if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole) {
                    button->click();
                    return;
                }
            }
        });
    }

    // The game's window: the one shown, or the one being loaded.
    static TavolaForm *form()
    {
        TavolaForm *found = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<TavolaForm *>(widget)) {
                if (candidate->isVisible())
                    return candidate;
                found = candidate;
            }
        }
        return found;
    }

    void key(QWidget *target, int key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    void answer()
    {
        // Wait while a box (the record in sight) is open.
        if (QApplication::activeModalWidget() || !form()) {
            QTimer::singleShot(1, this, [this] { answer(); });
            return;
        }
        if (answered == count) {
            finish();
            return;
        }
        // Past the floor of the longest answer, as a pupil who reads,
        // thinks, then types, at a pace that varies as a pupil's does (the
        // referee holds an even one for a teacher): the figure is the
        // judging, not the hold.
        if (!thought) {
            thought = true;
            QTimer::singleShot(1300 + 300 * (answered % 5), this, [this] { answer(); });
            return;
        }
        thought = false;
        auto *box = form()->findChild<QLineEdit *>(QStringLiteral("txtAnswer"));
        // Mostly right answers, so that the game ends with a record to store.
        const int expected = form()->engine().state().expectedAnswer.toInt() + (answered % 4 == 3 ? 1 : 0);
        for (QChar c : QString::number(expected))
            key(box, c == u'-' ? Qt::Key_Minus : Qt::Key_0 + (c.unicode() - u'0'), QString(c));
        waitingForCounters = true;
        enterAt = monotonicNs();
        key(box, Qt::Key_Return, QStringLiteral("\r"));
    }

    void countersRepainted()
    {
        std::printf("answer_ns %lld\n", monotonicNs() - enterAt);
        ++answered;
        // Enter again: "Nuovo calcolo" is the default button now.
        auto *box = form()->findChild<QLineEdit *>(QStringLiteral("txtAnswer"));
        QTimer::singleShot(0, this, [this, box] {
            key(box, Qt::Key_Return, QStringLiteral("\r"));
            QTimer::singleShot(1, this, [this] { answer(); });
        });
    }

    void finish()
    {
        std::fflush(stdout);
        form()->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    }

    Mode mode;
    int count;
    bool namePainted = false;
    bool nameAccepted = false;
    bool questionPainted = false;
    bool waitingForCounters = false;
    bool thought = false;
    long long nameAcceptedAt = 0;
    long long enterAt = 0;
    long long idleCpu = 0;
    long long idleWall = 0;
    int answered = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR startup | DIR game N [REGISTER] | DIR idle SECONDS\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const Mode mode = std::strcmp(argv[2], "game") == 0 ? Mode::Game
            : std::strcmp(argv[2], "idle") == 0        ? Mode::Idle
                                                       : Mode::Startup;
    const int count = argc > 3 ? std::atoi(argv[3]) : (mode == Mode::Idle ? 60 : 20);

    // As app/main.cpp.
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The game's own referee on DIR, as a game from the build tree plays.
    connection::RefereeConnection::Place place = connection::RefereeConnection::placeOfProgram();
    place.socketPath.clear();
    place.personalDirectory = directory;
    place.personalRegister = mode == Mode::Game && argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    FormsRuntime runtime(place);

    Script script(mode, count);
    FirstMap startup;
    application.installEventFilter(mode == Mode::Startup ? static_cast<QObject *>(&startup) : &script);
    const int code = runtime.run();
    dumpSmaps();
    std::printf("vmhwm_kib %ld\nvmrss_kib %ld\n", statusKiB("VmHWM"), statusKiB("VmRSS"));
    std::fflush(stdout);
    return code;
}
