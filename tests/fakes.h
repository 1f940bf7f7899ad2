// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Scripted stand-ins for the window, the runtime services and the referee, so that the engine's handlers run without a display and nothing
// blocks: every box answers from a script and records what it showed.
#pragma once

#include "ansi.h"
#include "gamerules.h"
#include "keys.h"
#include "tavola.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class FakeControls : public TavolaControls
{
public:
    FakeControls()
    {
        // The captions the window starts with.
        captions[LabelName::lblScore] = QStringLiteral("0");
        captions[LabelName::lblScore1] = QStringLiteral("0");
        captions[LabelName::lblScore2] = QStringLiteral("0");
        captions[LabelName::lblpunti] = QStringLiteral("0");
        captions[LabelName::lblnome] = QStringLiteral("nome");
        captions[LabelName::lblconto] = QStringLiteral("00.00.00");
    }

    QString caption(LabelName label) const override { return captions.value(label); }
    void setCaption(LabelName label, const QString &text) override { captions[label] = text; }
    QString answerText() const override { return answer; }
    void setAnswerText(const QString &text) override { answer = text; }
    void focusAnswer() override
    {
        focus = QStringLiteral("txtAnswer");
        // What a screen reader finds when the box takes the keyboard.
        nameWhenFocused = answerName;
        hintWhenFocused = answerHint;
        answerWhenFocused = answer;
    }
    void setNextEnabled(bool enabled) override
    {
        nextEnabled = enabled;
        if (!enabled && focus == QLatin1String("cmdNext"))
            focus.clear();
    }
    void focusNext() override
    {
        if (nextEnabled) {
            focus = QStringLiteral("cmdNext");
            descriptionWhenFocused = nextDescription;
        }
    }
    void setAnswerName(const QString &name) override { answerName = name; }
    void setAnswerHint(const QString &hint) override { answerHint = hint; }
    // The window is active whenever the engine runs, unless a test says not.
    bool answerHasKeyboard() const override { return windowActive && focus == QLatin1String("txtAnswer"); }
    void setNextDescription(const QString &description) override { nextDescription = description; }
    void announce(const QString &text) override { announcements.append(text); }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void setTitle(const QString &text) override { title = text; }
    WindowState windowState() const override { return state; }
    void unload() override { unloaded = true; }

    QMap<LabelName, QString> captions;
    QString answer;
    QString focus;
    QString title;
    QString answerName;
    QString nextDescription;
    QString answerHint;
    QString nameWhenFocused;
    QString hintWhenFocused;
    QString answerWhenFocused;
    QString descriptionWhenFocused;
    QStringList announcements;
    bool nextEnabled = false;
    bool windowActive = true;
    bool timerEnabled = true;
    bool unloaded = false;
    WindowState state = WindowState::Normal;
};

class FakeServices : public TavolaServices
{
public:
    Answer messageBox(const MessageBox &box) override
    {
        boxes.append(box);
        if (whileBoxOpen)
            whileBoxOpen(box.prompt);
        if (box.buttons == Buttons::YesNo)
            return answers.isEmpty() ? Answer::No : answers.dequeue();
        return Answer::Ok;
    }
    QString inputBox(const QString &prompt) override
    {
        inputPrompts.append(prompt);
        if (whileBoxOpen)
            whileBoxOpen(prompt);
        return typedNames.isEmpty() ? QString() : typedNames.dequeue();
    }
    QString shortDate() override { return QStringLiteral("13/12/2026"); }
    void showNewTavola() override { ++newTavolas; }
    void endProgram() override { ++ends; }

    // The prompts of the message boxes shown so far.
    QStringList prompts() const
    {
        QStringList list;
        for (const MessageBox &box : boxes)
            list.append(box.prompt);
        return list;
    }

    QList<MessageBox> boxes;
    QStringList inputPrompts;
    QQueue<Answer> answers;     // Yes/No answers, in order
    QQueue<QString> typedNames; // input box answers, in order
    std::function<void(const QString &prompt)> whileBoxOpen;
    int newTavolas = 0;
    int ends = 0;
};

// The referee in memory: it plays by the real rules, with chance from a
// script, on record files kept in memory, with faults on demand. Saving
// re-checks the score on disk as the real referee does, unless unguarded:
// then only the engine's own guard stands between an equal score and the
// record. It stores the count of the rules, never one the engine could send.
class FakeReferee : public RecordService
{
public:
    FakeReferee() { rules.start(now); }
    void startGame(const QByteArray &player) override
    {
        players.append(player);
        rules = newRules();
        rules.start(now);
    }
    StoredRecord readRecord() override
    {
        ++reads;
        failIfAsked(scorePath());
        if (!files.contains(scorePath()))
            files.insert(scorePath(), QByteArray());
        if (!files.contains(holderPath()))
            files.insert(holderPath(), QByteArray());
        return {files.value(scorePath()), files.value(holderPath())};
    }
    PosedQuestion nextQuestion() override
    {
        goneIfAsked();
        const rules::Question question = rules.pose(now);
        return {Integer(int16_t(question.base)), Integer(int16_t(question.exponent))};
    }
    Verdict judge(const QString &typed) override
    {
        goneIfAsked();
        // The player takes one second to answer, unless told otherwise.
        now += answerDelay;
        const rules::Verdict verdict = rules.judge(typed.toStdString(), now);
        Verdict shown;
        shown.outcome = Verdict::Outcome(int(verdict.outcome));
        shown.praise = verdict.praise;
        shown.expected = Integer(int16_t(verdict.expected));
        shown.right = Integer(int16_t(reportedCounts ? reportedCounts->first : verdict.right));
        shown.wrong = Integer(int16_t(reportedCounts ? reportedCounts->second : verdict.wrong));
        return shown;
    }
    Saved saveRecord(const QByteArray &holder) override
    {
        ++saveCalls;
        failIfAsked(scorePath());
        const int score = rules.right();
        if (guarded && !(numericValue(fromAnsi(files.value(scorePath()))) < score))
            return Saved::NotBeaten;
        if (holdSaves)
            return Saved::Held;
        files.insert(scorePath(), QByteArray::number(score) + "\r\n");
        files.insert(holderPath(), holder + "\r\n");
        ++saves;
        return Saved::Stored;
    }
    QString takeNotice() override { return std::exchange(notice, QString()); }

    // The directory and the file's name joined by one slash, as the referee does.
    QString pathIn(QLatin1String name) const
    {
        QString path = directory.trimmed();
        while (path.endsWith(u'/'))
            path.chop(1);
        return path + u'/' + name;
    }
    QString scorePath() const { return pathIn(QLatin1String("dasmino.txt")); }
    QString holderPath() const { return pathIn(QLatin1String("ndasmino.txt")); }

    void failIfAsked(const QString &path)
    {
        if (failing)
            throw FileError{path, QStringLiteral("permesso negato")};
    }

    void goneIfAsked()
    {
        if (gone)
            throw FileError{QStringLiteral("arbitro"), QStringLiteral("non risponde")};
    }

    QString directory = QStringLiteral("/var/games/vortalmo");
    QHash<QString, QByteArray> files;
    QQueue<double> randoms; // the values chance gives, in order
    QString notice;
    rules::GameRules newRules()
    {
        return rules::GameRules([this] {
            ++draws;
            return randoms.isEmpty() ? 0.0 : randoms.dequeue();
        });
    }
    rules::GameRules rules = newRules();
    rules::Millis now = 0;
    rules::Millis answerDelay = 1000;
    // Counts to report instead of the rules' own, for what no game reaches.
    std::optional<std::pair<int, int>> reportedCounts;
    bool guarded = true;  // the save re-checks the score on disk
    bool holdSaves = false; // the pace held the score for a teacher
    bool failing = false; // the record files fail
    bool gone = false;    // no referee answers at all
    int draws = 0;
    int reads = 0;
    // The names each game began with.
    QList<QByteArray> players;
    int saveCalls = 0; // asked to save
    int saves = 0;     // saved
};

// One window's engine with its stand-ins.
struct Game
{
    FakeControls controls;
    FakeServices services;
    FakeReferee referee;
    Tavola tavola{controls, services, referee};

    QString caption(LabelName label) const { return controls.caption(label); }

    // Loads the window with the player answering the name prompt with NAME.
    void load(const QString &name)
    {
        services.typedNames.enqueue(name);
        tavola.raise(Tavola::Event::Load);
    }

    // Queues the three draws that make the next question base^exponent.
    void queueQuestion(int base, int exponent)
    {
        const int magnitude = base < 0 ? -base : base;
        referee.randoms.enqueue((magnitude - 2 + 0.5) / 11.0);
        referee.randoms.enqueue(base < 0 ? 0.1 : 0.5);
        if (magnitude > 3)
            referee.randoms.enqueue((exponent + 0.5) / 3.0);
        else if (magnitude == 2)
            referee.randoms.enqueue((exponent - 1 + 0.5) / 9.0);
        else
            referee.randoms.enqueue((exponent - 1 + 0.5) / 5.0);
    }

    void pose(int base, int exponent)
    {
        queueQuestion(base, exponent);
        tavola.raise(Tavola::Event::NextClick);
    }

    // Types a key into the answer box as the window does: the handler sees
    // it first, and the box receives it unless it was cancelled.
    void type(int key)
    {
        Integer code = key;
        tavola.raise(Tavola::Event::AnswerKeyPress, code);
        if (code == KeyCode::Backspace)
            controls.answer.chop(1);
        else if (code != KeyCode::Cancelled && code != KeyCode::Enter && controls.answer.size() < 4)
            controls.answer.append(QChar(code.toInt()));
    }

    void typeAnswer(const QString &text)
    {
        for (QChar c : text)
            type(c.unicode());
        type(KeyCode::Enter);
    }

    // Poses COUNT questions and answers each right, as a player would.
    void answerRight(int count)
    {
        for (int i = 0; i < count; ++i) {
            pose(2, 3);
            typeAnswer(QStringLiteral("8"));
            // the next Enter clicks "Nuovo calcolo": nothing to type
        }
    }
};
