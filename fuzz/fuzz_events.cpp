// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Whole games driven by arbitrary sequences of events.
//
// The input is read as a list of events, delivered as the window and the
// runtime deliver them: a window starts with Load, Resize and Activate; a
// disabled button cannot be clicked; Enter in the answer box clicks "Nuovo
// calcolo" while that is enabled; a new game loads a fresh window on the
// same record files. Pasted texts go into the answer box as they are, with
// no filtering, and ticks come in bursts so that a game can run out of time.
//
// After every event the window must be consistent:
//   - the three counters show correctCount, wrongCount and their sum;
//   - "Nuovo calcolo" is disabled exactly while a question waits for its answer;
//   - the expected answer is the base to the exponent shown;
//   - the clock shows ticksLeft as minutes and seconds;
//   - the title shows the minutes while minimised;
//   - no run-time error box is ever shown, and the program ends only through
//     Exit answered Yes or through the time running out;
//   - once the program has ended, no event does anything.
#include "fakes.h"
#include "fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// One window, made by the runtime for each game.
struct Window
{
    // Members are built in the order they are declared, so controls exists before tavola is given
    // a reference to it; declaring tavola first would pass it unbuilt controls.
    Window(FakeServices &services, FakeReferee &files) : tavola(controls, services, files) { }
    FakeControls controls;
    Tavola tavola;
    // The harness's own model of whether Nuovo calcolo should be disabled. Activate and an
    // accepted NextClick set it, and Enter with the button disabled clears it. checkWindow
    // compares it with controls.nextEnabled after every event.
    bool questionWaiting = false;
    // Until this is set, checkWindow skips the window, so a window halfway through its opening
    // events is never judged.
    bool started = false; // Load, Resize and Activate have run
};

// Multiplies by base exponent times, so any exponent of 0 or less gives 1; for example, base -2
// and exponent 3 go 1, -2, 4, -8.
long long powerOf(long long base, long long exponent)
{
    long long result = 1;
    for (long long i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// Pads on the left to two characters without cutting longer numbers: 7 gives "07", 12 gives "12",
// 123 stays "123".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

class Session
{
public:
    // The hook raises a Tick on the live window while a box is shown and compares every caption
    // before and after, so a timer tick that arrives during a modal box must leave the window as
    // it was.
    explicit Session(FuzzedDataProvider &input) : input(input)
    {
        // A tick delivered while a box is open must do nothing.
        services.whileBoxOpen = [this](const QString &) {
            if (window && !window->tavola.hasEnded()) {
                const auto before = window->controls.captions;
                window->tavola.raise(Tavola::Event::Tick);
                FUZZ_CHECK(window->controls.captions == before, story + "a tick changed the window while a box was open");
            }
        };
    }

    // The first window always loads before any step, so window is never null afterwards. Steps
    // stop when the input is used up or the program has ended, and only then are the leftover
    // events tried.
    void run()
    {
        loadWindow();
        while (input.remaining_bytes() > 0 && !programEnded)
            step();
        if (programEnded)
            checkNothingAfterTheEnd();
    }

private:
    // OpCount stays last, so the range in step() covers every operation, including any added
    // before it.
    enum Op {
        Key, Enter, TypeRightAnswer, TypeWrongAnswer, Paste, NextClick, ExitYes, ExitNo, NewGameYes, NewGameNo,
        Ticks, ManyTicks, Activate, ResizeNormal, ResizeMinimized, Load, Draws, RecordOnDisk, FilesFail,
        OpCount
    };

    void step()
    {
        switch (input.ConsumeIntegralInRange<int>(0, OpCount - 1)) {
        case Key: {
            // A first byte below 200 picks a code from 0 to 255. Otherwise a signed 16-bit code is
            // read, so negative and large codes reach the key handler as well.
            const uint8_t kind = input.ConsumeIntegral<uint8_t>();
            const int code = kind < 200 ? input.ConsumeIntegral<uint8_t>() : input.ConsumeIntegral<int16_t>();
            note("key " + std::to_string(code));
            key(code);
            break;
        }
        case Enter:
            note("Enter");
            // 13 is the code key() treats as Enter.
            key(13);
            break;
        case TypeRightAnswer:
            note("type right answer " + std::to_string(window->tavola.state().expectedAnswer.toInt()));
            // The answer goes in key by key and then Enter, so the four-character limit in key()
            // applies: 3^9 = 19683 enters only "1968".
            typeText(QString::number(window->tavola.state().expectedAnswer.toInt()));
            break;
        case TypeWrongAnswer:
            note("type wrong answer");
            // The offset is 1 to 51 above the expected answer.
            typeText(QString::number(window->tavola.state().expectedAnswer.toInt() + 1 + input.ConsumeIntegralInRange<int>(0, 50)));
            break;
        case Paste: {
            const QString text = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(300)));
            note("paste " + shown(text));
            // Replaces the box's text without any key events, so neither the handler nor the
            // four-character limit sees it; the next Enter submits it as it stands.
            window->controls.answer = text;
            break;
        }
        case NextClick:
            note("click Nuovo calcolo");
            nextClick();
            break;
        case ExitYes:
            answered(Tavola::Event::ExitClick, true);
            break;
        case ExitNo:
            answered(Tavola::Event::ExitClick, false);
            break;
        case NewGameYes:
            answered(Tavola::Event::NewGameClick, true);
            break;
        case NewGameNo:
            answered(Tavola::Event::NewGameClick, false);
            break;
        case Ticks: {
            // Reads 1 to 256 ticks.
            const int count = 1 + input.ConsumeIntegral<uint8_t>();
            note("ticks x" + std::to_string(count));
            // Stops as soon as the program or the window ends, so no tick reaches an ended window
            // through event().
            for (int i = 0; i < count && !programEnded && alive(); ++i)
                event(Tavola::Event::Tick);
            break;
        }
        case ManyTicks:
            note("ticks x600");
            // On the clock, which shows ticks/60 as minutes, 600 ticks are ten minutes.
            for (int i = 0; i < 600 && !programEnded && alive(); ++i)
                event(Tavola::Event::Tick);
            break;
        case Activate:
            note("activate");
            // Set before raising because Activate is expected to pose a question; checkWindow runs
            // inside event() and must already see the new expectation.
            window->questionWaiting = true;
            event(Tavola::Event::Activate);
            break;
        case ResizeNormal:
            resized(WindowState::Normal);
            break;
        case ResizeMinimized:
            resized(WindowState::Minimized);
            break;
        case Load:
            note("a fresh window loads");
            // The old Window is destroyed when the pointer is reassigned. Services and record
            // files carry over to the new one.
            loadWindow();
            break;
        case Draws: {
            note("draws");
            for (int i = 0; i < 3; ++i)
                files.randoms.enqueue(input.ConsumeIntegral<uint16_t>() / 65536.0);
            break;
        }
        case RecordOnDisk: {
            // Another player, or somebody with an editor, changes the record.
            const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRandomLengthString(24));
            note("record on disk becomes " + shown(QString::fromLatin1(bytes)));
            // Only score files named dasmino.txt are rewritten; the holder files named
            // ndasmino.txt keep their content.
            for (auto it = files.files.begin(); it != files.files.end(); ++it) {
                if (it.key().endsWith(QLatin1String("/dasmino.txt")) && !it.key().endsWith(QLatin1String("/ndasmino.txt")))
                    it.value() = bytes;
            }
            break;
        }
        case FilesFail:
            // A toggle: a second FilesFail makes the files work again.
            files.failing = !files.failing;
            note(files.failing ? "record files start failing" : "record files work again");
            break;
        }
    }

    bool alive() const { return window && !window->tavola.hasEnded(); }

    // Every failure message carries story, so a report lists each event up to the failure.
    void note(const std::string &line) { story += "  " + line + "\n"; }

    // A name is always consumed, even an empty one. The typed-name queue is cleared first so a
    // name left from an earlier window can't be read. Load, Resize and Activate run in that order,
    // and started is set only after all three.
    void loadWindow()
    {
        const QString name = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(20)));
        note("load, name " + shown(name));
        window = std::make_unique<Window>(services, files);
        services.typedNames.clear();
        services.typedNames.enqueue(name);
        event(Tavola::Event::Load);
        // If Load ends the program, started stays false and no further opening events run.
        if (!alive())
            return;
        event(Tavola::Event::Resize);
        window->questionWaiting = true;
        event(Tavola::Event::Activate);
        if (!alive())
            return;
        window->started = true;
        // An explicit check is needed here, because the check inside event() for Activate ran
        // before started was set.
        checkWindow();
    }

    void key(int code)
    {
        if (!alive())
            return;
        // Enter clicks the default button while it is enabled.
        if (code == 13 && window->controls.nextEnabled) {
            nextClick();
            return;
        }
        // Enter with the button disabled answers the waiting question.
        if (code == 13)
            window->questionWaiting = false;
        // Passed by reference so the handler can change the key or cancel it by setting it to 0;
        // what it leaves decides what the box does below.
        Integer keyAscii = Integer(int16_t(code));
        event(Tavola::Event::AnswerKeyPress, keyAscii);
        if (!alive())
            return;
        // The box takes the key unless the handler cancelled it.
        QString &answer = window->controls.answer;
        // After the handler, 8 (Backspace) removes the last character. 0 and 13 add nothing. Any
        // other code is added only while the box holds fewer than four characters, so "1234"
        // ignores a fifth digit.
        if (keyAscii == 8)
            answer.chop(1);
        else if (keyAscii != 0 && keyAscii != 13 && answer.size() < 4)
            answer.append(QChar(char16_t(keyAscii.toInt())));
    }

    void typeText(const QString &text)
    {
        // Each UTF-16 unit goes in as one key; once the window ends, key() returns at once.
        for (QChar c : text)
            key(c.unicode());
        key(13);
    }

    void nextClick()
    {
        if (!alive() || !window->controls.nextEnabled)
            return; // a disabled button takes no click
        // Set before raising so the check inside event() expects the newly posed question.
        window->questionWaiting = true;
        event(Tavola::Event::NextClick);
    }

    // Exactly one answer is queued for the confirmation box. The queue is cleared before and
    // after, so an unused answer can't reach a later box.
    void answered(Tavola::Event event, bool yes)
    {
        if (!alive())
            return;
        note(std::string(event == Tavola::Event::ExitClick ? "Exit" : "Nuovo gioco") + (yes ? " Yes" : " No"));
        const int endsBefore = services.ends;
        const int windowsBefore = services.newTavolas;
        services.answers.clear();
        services.answers.enqueue(yes ? Answer::Yes : Answer::No);
        // The parameter named event hides the member function, so the call needs this->.
        this->event(event);
        services.answers.clear();
        if (event == Tavola::Event::ExitClick && yes)
            FUZZ_CHECK(services.ends == endsBefore + 1 && programEnded, story + "Exit answered Yes did not end the program");
        // A new game is expected to ask for one new window and unload the old one. The harness
        // then builds that window itself, consuming a fresh name.
        if (event == Tavola::Event::NewGameClick && yes && !programEnded) {
            FUZZ_CHECK(services.newTavolas == windowsBefore + 1 && window->controls.unloaded,
                       story + "a new game did not replace the window");
            loadWindow();
        }
        if (!yes)
            FUZZ_CHECK(alive(), story + "answering No ended the window");
    }

    void resized(WindowState state)
    {
        if (!alive())
            return;
        note(state == WindowState::Minimized ? "minimise" : "restore");
        // The state is stored before Resize is raised, so the handler sees the new state.
        window->controls.state = state;
        event(Tavola::Event::Resize);
        if (!alive())
            return;
        // Minimised, the title is expected to be just the minutes: clockMinutes 9 gives "9".
        const QString expected = state == WindowState::Minimized ? QString::number(window->tavola.state().clockMinutes.toInt())
                                                                 : QStringLiteral("Vortalmo");
        FUZZ_CHECK(window->controls.title == expected, story + "the title is " + shown(window->controls.title));
    }

    void event(Tavola::Event event)
    {
        // Events without a key get a default Integer.
        Integer noKey;
        this->event(event, noKey);
    }

    void event(Tavola::Event event, Integer &keyAscii)
    {
        if (!window)
            return;
        // Counting boxes and endings beforehand lets the checks below look only at what this one
        // event caused.
        const qsizetype boxesBefore = services.boxes.size();
        const int endsBefore = services.ends;
        window->tavola.raise(event, keyAscii);
        for (qsizetype i = boxesBefore; i < services.boxes.size(); ++i)
            FUZZ_CHECK(!services.boxes.at(i).prompt.startsWith(QLatin1String("Errore di run-time")),
                       story + "run-time error box " + shown(services.boxes.at(i).prompt));
        // An ending must happen exactly once, and only from ExitClick or Tick. An ending by Tick
        // must show the goodbye as its first new box. The return skips checkWindow, since an ended
        // window is no longer held to the window rules.
        if (services.ends != endsBefore) {
            FUZZ_CHECK(services.ends == endsBefore + 1, story + "the program ended twice");
            const bool byExit = event == Tavola::Event::ExitClick;
            const bool byTime = event == Tavola::Event::Tick;
            FUZZ_CHECK(byExit || byTime, story + "the program ended outside Exit and the clock");
            if (byTime)
                FUZZ_CHECK(services.boxes.size() > boxesBefore
                                   && services.boxes.at(boxesBefore).prompt.startsWith(QLatin1String("Ciao a presto")),
                           story + "the time ran out without the goodbye");
            FUZZ_CHECK(window->tavola.hasEnded() && !window->controls.timerEnabled,
                       story + "the program ended but the window goes on");
            programEnded = true;
            return;
        }
        checkWindow();
    }

    // Does nothing before the opening events finish or after the window ends.
    void checkWindow()
    {
        if (!alive() || !window->started)
            return;
        const FakeControls &c = window->controls;
        const Tavola &t = window->tavola;
// where is defined only for this function and undefined after it.
#define where (story + "after the last event:\n")

        const int right = t.state().correctCount.toInt();
        const int wrong = t.state().wrongCount.toInt();
        FUZZ_CHECK(c.caption(LabelName::lblScore) == QString::number(right),
                   where + "lblScore " + shown(c.caption(LabelName::lblScore)) + ", right answers " + std::to_string(right));
        FUZZ_CHECK(c.caption(LabelName::lblScore1) == QString::number(wrong),
                   where + "lblScore1 " + shown(c.caption(LabelName::lblScore1)) + ", wrong answers " + std::to_string(wrong));
        FUZZ_CHECK(c.caption(LabelName::lblScore2) == QString::number(right + wrong),
                   where + "lblScore2 " + shown(c.caption(LabelName::lblScore2)));

        FUZZ_CHECK(c.nextEnabled == !window->questionWaiting,
                   where + "Nuovo calcolo is " + (c.nextEnabled ? "enabled" : "disabled") + " while a question "
                           + (window->questionWaiting ? "waits" : "does not wait"));

        bool baseRead = false;
        bool exponentRead = false;
        // toInt reports through the flag whether the caption is a number at all; a text such as
        // "x" leaves the flag false and fails the check below.
        const int base = c.caption(LabelName::lblNum1).toInt(&baseRead);
        const int exponent = c.caption(LabelName::lblNum2).toInt(&exponentRead);
        FUZZ_CHECK(baseRead && exponentRead && exponent >= 0, where + "the question shows " + shown(c.caption(LabelName::lblNum1))
                           + " ^ " + shown(c.caption(LabelName::lblNum2)));
        // For example, captions "-2" and "3" require an expected answer of -8.
        FUZZ_CHECK(t.state().expectedAnswer.toInt() == powerOf(base, exponent),
                   where + "expected answer " + std::to_string(t.state().expectedAnswer.toInt()) + " for " + std::to_string(base) + " ^ "
                           + std::to_string(exponent));
        // A screen reader asks the question shown.
        const QString spoken = QStringLiteral("Quanto fa %1%2%3 elevato alla %4?")
                                       .arg(base < 0 ? QStringLiteral("meno ") : QString())
                                       .arg(base < 0 ? -base : base)
                                       .arg(base < 0 ? QStringLiteral(" tra parentesi") : QString())
                                       .arg(exponent);
        // Base -2 with exponent 3 gives "Quanto fa meno 2 tra parentesi elevato alla 3?"; base 5
        // with exponent 2 gives "Quanto fa 5 elevato alla 2?".
        FUZZ_CHECK(c.answerName == spoken, where + "the answer box is named " + shown(c.answerName));

        const int ticks = t.state().ticksLeft.toInt();
        FUZZ_CHECK(ticks >= 0 && ticks <= 900, where + "ticksLeft " + std::to_string(ticks));
        // For example, 125 ticks show "00:02:05" and 900 show "00:15:00".
        const QString clock = QStringLiteral("00:") + twoDigits(ticks / 60) + u':' + twoDigits(ticks % 60);
        FUZZ_CHECK(c.caption(LabelName::lblconto) == clock,
                   where + "lblconto " + shown(c.caption(LabelName::lblconto)) + ", ticksLeft " + std::to_string(ticks));
    }
#undef where

    // Takes a snapshot of boxes, captions, draws and announcements, then raises every event
    // directly, bypassing event() and its checks. A Yes is queued before each one so that any
    // confirmation would go ahead. The snapshot must be unchanged afterwards.
    void checkNothingAfterTheEnd()
    {
        const qsizetype boxes = services.boxes.size();
        const auto captions = window->controls.captions;
        const int draws = files.draws;
        const qsizetype said = window->controls.announcements.size();
        for (Tavola::Event event : {Tavola::Event::Tick, Tavola::Event::NextClick, Tavola::Event::Activate,
                                    Tavola::Event::ExitClick, Tavola::Event::NewGameClick, Tavola::Event::Load,
                                    Tavola::Event::Resize, Tavola::Event::TimeKeyPress}) {
            services.answers.enqueue(Answer::Yes);
            window->tavola.raise(event);
        }
        Integer enter = KeyCode::Enter;
        window->tavola.raise(Tavola::Event::AnswerKeyPress, enter);
        FUZZ_CHECK(services.boxes.size() == boxes && window->controls.captions == captions && files.draws == draws
                           && window->controls.announcements.size() == said,
                   story + "an event ran after the program ended");
    }

    // A reference, so the provider must outlive the Session.
    FuzzedDataProvider &input;
    // Services and files belong to the Session, not to a Window, so they live across new games.
    // Declared before window, they are destroyed after it, which keeps the references inside
    // tavola valid.
    FakeServices services;
    FakeReferee files;
    std::unique_ptr<Window> window;
    bool programEnded = false;
    // Grows by one line per event and goes into every failure message.
    std::string story = "events:\n";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input gets a fresh provider and Session, so no state carries over between inputs.
    FuzzedDataProvider input(data, size);
    Session session(input);
    session.run();
    return 0;
}
