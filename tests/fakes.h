// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Scripted stand-ins for the window, the runtime services and the record
// files, so that the engine's handlers run without a display and nothing
// blocks: every box answers from a script and records what it showed.
#pragma once

#include "ansi.h"
#include "keys.h"
#include "tavola.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QString>

#include <functional>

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
    void randomize() override { ++reseeds; }
    double rnd() override
    {
        ++draws;
        return randoms.isEmpty() ? 0.0 : randoms.dequeue();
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
    QQueue<double> randoms;     // values of rnd(), in order
    std::function<void(const QString &prompt)> whileBoxOpen;
    int reseeds = 0;
    int draws = 0;
    int newTavolas = 0;
    int ends = 0;
};

// Record files kept in memory, with faults on demand. Saving re-checks the
// score on disk as the keeper does.
class FakeRecordFiles : public RecordFiles
{
public:
    QString windowsDirectory() override { return directory; }
    StoredRecord readRecord(const QString &recordDirectory) override
    {
        ++reads;
        const QString score = scorePath(recordDirectory);
        const QString holder = holderPath(recordDirectory);
        failIfAsked(score);
        if (!files.contains(score))
            files.insert(score, QByteArray());
        if (!files.contains(holder))
            files.insert(holder, QByteArray());
        return {files.value(score), files.value(holder)};
    }
    bool saveRecord(const QString &recordDirectory, const QString &score, const QByteArray &holder) override
    {
        const QString scoreFile = scorePath(recordDirectory);
        failIfAsked(scoreFile);
        if (!(numericValue(fromAnsi(files.value(scoreFile))) < score.toDouble()))
            return false;
        files.insert(scoreFile, score.toLatin1() + "\r\n");
        files.insert(holderPath(recordDirectory), holder + "\r\n");
        ++saves;
        return true;
    }

    // The directory and the file's name joined by one slash, as the keeper does.
    static QString pathIn(QString recordDirectory, QLatin1String name)
    {
        while (recordDirectory.endsWith(u'/'))
            recordDirectory.chop(1);
        return recordDirectory + u'/' + name;
    }
    static QString scorePath(const QString &recordDirectory) { return pathIn(recordDirectory, QLatin1String("dasmino.txt")); }
    static QString holderPath(const QString &recordDirectory) { return pathIn(recordDirectory, QLatin1String("ndasmino.txt")); }

    void failIfAsked(const QString &path)
    {
        if (failing)
            throw FileError{path, QStringLiteral("permesso negato")};
    }

    QString directory = QStringLiteral("/var/games/vortalmo");
    QHash<QString, QByteArray> files;
    bool failing = false;
    int reads = 0;
    int saves = 0;
};

// One window's engine with its stand-ins.
struct Game
{
    FakeControls controls;
    FakeServices services;
    FakeRecordFiles files;
    Tavola tavola{controls, services, files};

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
        services.randoms.enqueue((magnitude - 2 + 0.5) / 11.0);
        services.randoms.enqueue(base < 0 ? 0.1 : 0.5);
        if (magnitude > 3)
            services.randoms.enqueue((exponent + 0.5) / 3.0);
        else if (magnitude == 2)
            services.randoms.enqueue((exponent - 1 + 0.5) / 9.0);
        else
            services.randoms.enqueue((exponent - 1 + 0.5) / 5.0);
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
};
