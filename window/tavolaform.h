// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The game's window: every control in its place, raising the engine's events.
#pragma once

#include "tavola.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

class Announcer;
class FormLabel;
class PictureButton;
class QCursor;
class QLabel;
class QLineEdit;
class QPushButton;

class TavolaForm : public QMainWindow, public TavolaControls
{
    Q_OBJECT

public:
    TavolaForm(TavolaServices &services, RecordService &referee);
    ~TavolaForm() override;

    Tavola &engine() { return tavola; }

    // Shows the window centred on the screen; then Resize and Activate run.
    void showCentered();

    // Builds the controls now, if they are not built yet. The window builds
    // them itself when first asked for one; building them earlier, while
    // the player reads the name prompt, makes the first question come sooner.
    void prepare();

    // TavolaControls
    QString caption(LabelName label) const override;
    void setCaption(LabelName label, const QString &text) override;
    QString answerText() const override;
    void setAnswerText(const QString &text) override;
    void focusAnswer() override;
    void setNextEnabled(bool enabled) override;
    void focusNext() override;
    void setAnswerName(const QString &name) override;
    void setAnswerHint(const QString &hint) override;
    bool answerHasKeyboard() const override;
    void setNextDescription(const QString &description) override;
    void announce(const QString &text) override;
    void setTimerEnabled(bool enabled) override;
    void setTitle(const QString &title) override;
    WindowState windowState() const override;
    void unload() override;

    static constexpr QSize clientSize{817, 617};

signals:
    void captionChanged(const QString &control, const QString &text);
    // The player closed the window through the window system.
    void closedByPlayer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TavolaForm &prepared() const;
    void buildLabels(QWidget *surface, const QCursor &hand);
    void buildButtons(QWidget *surface);
    void buildAnswerBox(QWidget *surface);
    void arrangeControls(QWidget *surface);
    void buildMenus();
    bool answerKey(QKeyEvent *event);

    Tavola tavola;
    QHash<LabelName, FormLabel *> labels;
    QLineEdit *txtAnswer = nullptr;
    PictureButton *cmdNext = nullptr;
    PictureButton *cmdExit = nullptr;
    QPushButton *Command1 = nullptr;
    Announcer *announcer = nullptr;
    QTimer Timer1;
    bool unloaded = false;
    bool controlsBuilt = false;
};
