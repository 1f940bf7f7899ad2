// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Event routing, activation and the error model shared by every handler.
#include "tavola.h"

Tavola::Tavola(TavolaControls &controls, TavolaServices &services, RecordService &referee)
    : controls(controls), services(services), referee(referee)
{
}

void Tavola::raise(Event event)
{
    Integer noKey;
    raise(event, noKey);
}

void Tavola::raise(Event event, Integer &keyAscii)
{
    if (ended)
        return;
    // While a box is open the clock stands still: a tick delivered by the
    // box's own event loop would otherwise run inside another handler, or
    // start the goodbye a second time.
    if (event == Event::Tick && openBoxes > 0)
        return;
    switch (event) {
    case Event::Load:
        dispatch([this] { Form_Load(); });
        break;
    case Event::Resize:
        dispatch([this] { Form_Resize(); });
        break;
    case Event::Activate:
        dispatch([this] { Form_Activate(); });
        break;
    case Event::NextClick:
        dispatch([this] { cmdNext_Click(); });
        break;
    case Event::ExitClick:
        dispatch([this] { cmdExit_Click(); });
        break;
    case Event::AnswerKeyPress:
        dispatch([this, &keyAscii] { txtAnswer_KeyPress(keyAscii); });
        break;
    case Event::Tick:
        dispatch([this] { Timer1_Timer(); });
        break;
    case Event::NewGameClick:
        dispatch([this] { Next_Click(); });
        break;
    case Event::TimeKeyPress:
        dispatch([this] { sayTimeLeft(); });
        break;
    case Event::RepeatKeyPress:
        dispatch([this] { sayEverything(); });
        break;
    }
}

// No handler traps an error: an error abandons the handler, is reported, and
// ends the program without storing anything.
template<typename Handler>
void Tavola::dispatch(Handler handler)
{
    try {
        handler();
    } catch (const ProgramEnded &) {
        // the program has ended; nothing of the handler runs after it
    } catch (const RuntimeError &error) {
        try {
            messageBox(errorReport(QStringLiteral("Errore di run-time '%1':\n\n%2")
                                           .arg(error.number)
                                           .arg(QString::fromUtf8(error.what()))));
            endProgram();
        } catch (const ProgramEnded &) {
        }
    }
}

void Tavola::Form_Activate()
{
    cmdNext_Click();
}

namespace {

// Counts a box as open for as long as it is on screen.
class OpenBox
{
public:
    explicit OpenBox(int &boxes) : boxes(boxes) { ++boxes; }
    ~OpenBox() { --boxes; }
    OpenBox(const OpenBox &) = delete;
    OpenBox &operator=(const OpenBox &) = delete;

private:
    int &boxes;
};

} // namespace

Answer Tavola::messageBox(const MessageBox &box)
{
    OpenBox open(openBoxes);
    return services.messageBox(box);
}

QString Tavola::inputBox(const QString &prompt)
{
    OpenBox open(openBoxes);
    return services.inputBox(prompt);
}

void Tavola::endProgram()
{
    ended = true;
    controls.setTimerEnabled(false);
    services.endProgram();
    throw ProgramEnded{};
}
