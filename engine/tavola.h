// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Tavola: the game's one window class, its state and its handlers.
//
// The engine never touches a widget or the operating system itself. It works
// on the window's controls through TavolaControls, on dialogs, chance, the
// date and the program's end through TavolaServices, and on the questions,
// the verdicts and the record through RecordService, the referee. The Qt
// window, the runtime and the referee's connection implement them; the
// tests implement them with scripted stubs.
#pragma once

#include "dialogs.h"
#include "recordservice.h"
#include "tavolacontrols.h"
#include "tavolaservices.h"
#include "values.h"

#include <QString>

// The game state: what the handlers keep between events.
struct GameState
{
    Integer expectedAnswer;
    Integer correctCount;
    Integer wrongCount;
    Integer base;
    Integer exponent;
    Integer clockHours;
    Integer clockMinutes;
    Single clockSeconds = 0.0f;
    Integer ticksLeft;
};

// The handlers reach the state as their own members; from outside it is
// read-only.
class Tavola : private GameState
{
public:
    enum class Event {
        Load,
        Resize,
        Activate,
        NextClick,
        ExitClick,
        AnswerKeyPress,
        Tick,
        NewGameClick,
        TimeKeyPress, // the player asks for the time left (the letter T)
        RepeatKeyPress, // the player asks to hear again all the screen shows (the letter R)
    };

    Tavola(TavolaControls &controls, TavolaServices &services, RecordService &referee);

    // Runs the handler of the event, if any. keyAscii is the KeyPress code:
    // the handler may change it, and 0 cancels the key.
    void raise(Event event);
    void raise(Event event, Integer &keyAscii);

    // True once the program has ended or the window was unloaded: from then
    // on no event runs a handler.
    bool hasEnded() const { return ended; }

    // The key filter: true for the keys the answer box receives as typed.
    static bool answerKeyPasses(int keyAscii);

    // The game state, for reading only: the tests and the fuzzers look at it.
    const GameState &state() const { return *this; }

private:
    struct ProgramEnded { };

    // events
    void Form_Activate();

    // question
    void cmdNext_Click();

    // answer
    void txtAnswer_KeyPress(Integer &keyAscii);
    void evaluateAnswer();

    // clock
    void StartClock();
    void Timer1_Timer();
    void Form_Resize();
    void ShowMinutesInCaption();
    QString clockText() const;

    // spoken
    QString spokenQuestion() const;
    QString spokenCounters() const;
    QString spokenVerdict() const;
    QString spokenTimeLeft() const;
    QString spokenRecordHolder() const;
    QString spokenRecord() const;
    void poseAloud();
    void describeVerdict(bool right);
    QString spokenRecordBeaten() const;
    QString spokenGoodbye() const;
    static QString spokenDate(const QString &shortDate);
    void sayTimeLeft();
    void sayEverything();

    // records
    Saved SaveRecord();
    void readRecord();
    void reportFileError(const FileError &error, const QString &what);
    // Shows what the referee has to tell once; true if it had anything.
    bool tellNotice();
    void handOver();
    // The referee's side of a question and of an answer; a referee that
    // fails here ends the program with a message.
    PosedQuestion askQuestion();
    template<typename Call>
    auto askReferee(Call call, const QString &without);
    Verdict askVerdict();

    // start
    void Form_Load();

    // ending
    void cmdExit_Click();
    bool RecordBeaten();
    void storeBetterScore();
    void EndGame();
    void Next_Click();

    // services
    Answer messageBox(const MessageBox &box);
    Answer messageBox(const QString &prompt) { return messageBox(notice(prompt)); }
    QString inputBox(const QString &prompt);
    QString caption(LabelName label) const { return controls.caption(label); }
    void setCaption(LabelName label, const QString &text) { controls.setCaption(label, text); }
    [[noreturn]] void endProgram();

    template<typename Handler>
    void dispatch(Handler handler);

    TavolaControls &controls;
    TavolaServices &services;
    RecordService &referee;
    int openBoxes = 0;
    bool ended = false;
    QString lastVerdict; // in words, for the player who asks again; empty before the first answer
};
