// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The teacher's register: the pupils who played in a range of days, the
// games of the one selected with two charts, the answers of a game, and the
// export of the range to a spreadsheet. A teacher may also erase a pupil's
// games; a pupil sees only their own row and no such action. What the
// register cannot answer is reported in a box; the window shows the rest.
#pragma once

#include "registerservice.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QDateEdit;
class QLabel;
class QMessageBox;
class QPushButton;
class QSplitter;

namespace gradebook {

class DescribedChartView;
class RegisterTable;

class RegisterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RegisterWindow(RegisterService &service, QWidget *parent = nullptr);

    RegisterRange range() const;
    // Writes every answer of the range the caller may see to PATH; false,
    // with a box that says why, when it could not.
    bool exportTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *rangeBar();
    QWidget *tables();
    QWidget *charts();
    QWidget *headed(QLabel *heading, RegisterTable *table);

    void reload();
    void showPupil();
    void showGame();
    void chooseExportFile();
    void confirmErase();
    void erase(const QString &account);
    // A Yes/No QUESTION, No the default; ON_YES runs on Yes.
    void askFirst(const QString &question, const std::function<void()> &onYes);
    // A teacher's word on the game chosen: confirmed, or struck after a
    // question (registergameactions.cpp).
    QWidget *gameActions();
    void updateGameActions();
    void confirmGame();
    void askStrike();
    void strike(qint64 game);
    bool attempt(const QString &what, const std::function<void()> &call);
    void warn(const QString &what, const QString &reason);
    void showWarnings();
    void fitTables();

    RegisterService &service;
    bool isTeacher = false;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    RegisterTable *pupils = nullptr;
    RegisterTable *games = nullptr;
    RegisterTable *answers = nullptr;
    QLabel *gamesHeading = nullptr;
    QLabel *answersHeading = nullptr;
    DescribedChartView *gamesView = nullptr;
    DescribedChartView *mistakesView = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *eraseButton = nullptr;
    QPushButton *confirmButton = nullptr;
    QPushButton *strikeButton = nullptr;
    // How each game shown ended, by its number.
    QHash<qint64, QString> endings;
    QSplitter *panes = nullptr;
    bool sized = false;
    QStringList warnings;
    QPointer<QMessageBox> warningBox;
};

} // namespace gradebook
