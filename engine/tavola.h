// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Tavola: the game's one window class, its state and its handlers.
//
// The engine never touches a widget or the operating system itself. It works
// on the window's controls through TavolaControls, on dialogs, chance, the
// date and the program's end through TavolaServices, and on the record files
// through RecordFiles. The Qt window implements all three; the tests
// implement them with scripted stubs.
#pragma once

#include "values.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The labels whose captions the engine writes or reads back.
enum class LabelName {
    lblNum1,    // the base
    lblNum2,    // the exponent
    lblMessage, // feedback on the last answer
    lblScore,   // right answers: the current score
    lblScore1,  // wrong answers
    lblScore2,  // answers given
    lblpunti,   // the stored record's score
    lblnome,    // the stored record's holder
    lblnome1,   // the player's name
    lblconto,   // the time left
};

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class TavolaControls
{
public:
    virtual ~TavolaControls() = default;

    // A caption reads back exactly as it was set.
    virtual QString caption(LabelName label) const = 0;
    virtual void setCaption(LabelName label, const QString &text) = 0;

    virtual QString answerText() const = 0;
    virtual void setAnswerText(const QString &text) = 0;
    virtual void focusAnswer() = 0;

    virtual void setNextEnabled(bool enabled) = 0;
    virtual void focusNext() = 0;

    // What a screen reader says of the window; nothing on screen changes.
    // A screen reader reads a control's name and description when the
    // control takes the keyboard, so both are set before it does.
    // The answer box's name: the question in words.
    virtual void setAnswerName(const QString &name) = 0;
    // The description of "Nuovo calcolo": the verdict and the counters.
    virtual void setNextDescription(const QString &description) = 0;
    // Said at once, wherever the keyboard is.
    virtual void announce(const QString &text) = 0;

    // While enabled, a tick follows every 1000 ms, the first 1000 ms after enabling.
    virtual void setTimerEnabled(bool enabled) = 0;

    virtual void setTitle(const QString &title) = 0;
    virtual WindowState windowState() const = 0;

    // Closes the window and destroys its controls and its timer.
    virtual void unload() = 0;
};

// Message box buttons and answers.
namespace MsgBox {
constexpr int OkOnly = 0;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int DefaultButton2 = 256;
constexpr int Ok = 1;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgBox

class TavolaServices
{
public:
    virtual ~TavolaServices() = default;

    // Modal boxes. A null title shows the application's title, "Vortalmo".
    virtual int messageBox(const QString &prompt, int buttons, const QString &title) = 0;
    // The typed text; Cancel gives "".
    virtual QString inputBox(const QString &prompt) = 0;

    // Re-seeds the generator from the system timer.
    virtual void randomize() = 0;
    // The next value in [0, 1).
    virtual double rnd() = 0;

    // Today in the short date format.
    virtual QString shortDate() = 0;

    // Loads a fresh Tavola and shows it; its Load runs inside this call.
    virtual void showNewTavola() = 0;

    // Stops the program: no later handler or event of this window runs.
    virtual void endProgram() = 0;
};

// A record file operation that failed: which file, and why, in words for the player.
struct FileError
{
    QString path;
    QString reason;
};

// The stored record as read: the two files' whole contents, 8-bit text.
struct StoredRecord
{
    QByteArray score;
    QByteArray holder;
};

// The machine-wide record directory and the two files in it. Every call that
// can fail throws FileError; then nothing has changed.
class RecordFiles
{
public:
    virtual ~RecordFiles() = default;

    // The machine-wide directory that stands in for the Windows directory.
    virtual QString windowsDirectory() = 0;

    // Creates each missing record file empty, then reads the two together:
    // nobody sees one player's score beside another's name.
    virtual StoredRecord readRecord(const QString &directory) = 0;

    // Stores SCORE (decimal digits) and HOLDER (8-bit text) as the record,
    // each on its own line, unless the score on disk counts at least as
    // much: another player may have stored a better one meanwhile. Returns
    // whether it stored.
    virtual bool saveRecord(const QString &directory, const QString &score, const QByteArray &holder) = 0;
};

class Tavola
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
    };

    Tavola(TavolaControls &controls, TavolaServices &services, RecordFiles &files);

    // Runs the handler of the event, if any. keyAscii is the KeyPress code:
    // the handler may change it, and 0 cancels the key.
    void raise(Event event);
    void raise(Event event, Integer &keyAscii);

    // True once the program has ended or the window was unloaded: from then
    // on no event runs a handler.
    bool hasEnded() const { return ended; }

    // Public procedures. Call cmdExit_Click through raise(Event::ExitClick).
    void cmdExit_Click();
    QString GetSystemDir();

    // The key filter: true for the keys the answer box receives as typed.
    static bool answerKeyPasses(int keyAscii);

    // The game state.
    Integer expectedAnswer;
    Integer correctCount;
    Integer wrongCount;
    Integer base;
    Integer exponent;
    Integer clockHours;
    Integer clockMinutes;
    Single clockSeconds = 0.0f;
    Integer ticksLeft;
    QString recordDir;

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
    void sayTimeLeft();

    // records
    bool SaveRecord();
    void readRecord();
    void reportFileError(const FileError &error, const QString &what);

    // start
    void Form_Load();

    // ending
    bool RecordBeaten();
    void storeBetterScore();
    void EndGame();
    void Next_Click();

    // services
    int messageBox(const QString &prompt, int buttons = MsgBox::OkOnly, const QString &title = QString());
    QString inputBox(const QString &prompt);
    QString caption(LabelName label) const { return controls.caption(label); }
    void setCaption(LabelName label, const QString &text) { controls.setCaption(label, text); }
    [[noreturn]] void endProgram();

    template<typename Handler>
    void dispatch(Handler handler);

    TavolaControls &controls;
    TavolaServices &services;
    RecordFiles &files;
    int openBoxes = 0;
    bool ended = false;
};

// Windows-1252, the 8-bit character set of the record files. A character it
// cannot hold is written as "?".
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);

inline constexpr char16_t applicationTitle[] = u"Vortalmo";
