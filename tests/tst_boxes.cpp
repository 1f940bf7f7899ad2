// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The runtime's message boxes as the player meets them: the icon of each
// kind, the Italian buttons, and what Enter answers, for the four kinds of
// box the engine asks for.
#include "formsruntime.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(MessageBox)

class TestBoxes : public QObject
{
    Q_OBJECT

private slots:
    void enterOnEachKindOfBox_data();
    void enterOnEachKindOfBox();
};

void TestBoxes::enterOnEachKindOfBox_data()
{
    QTest::addColumn<MessageBox>("request");
    QTest::addColumn<int>("icon"); // QMessageBox::Icon
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("answer"); // what Enter answers
    const QString prompt = QStringLiteral("Prova");
    const QStringList yesNo = {QStringLiteral("&Sì"), QStringLiteral("&No")};
    QTest::newRow("notice") << notice(prompt) << int(QMessageBox::NoIcon) << QStringList{QStringLiteral("OK")}
                            << QStringLiteral("Vortalmo") << int(Answer::Ok);
    QTest::newRow("notice with a title") << notice(prompt, QStringLiteral("Data 13/12/2026")) << int(QMessageBox::NoIcon)
                                         << QStringList{QStringLiteral("OK")} << QStringLiteral("Data 13/12/2026")
                                         << int(Answer::Ok);
    QTest::newRow("warning") << warning(prompt) << int(QMessageBox::Warning) << QStringList{QStringLiteral("OK")}
                             << QStringLiteral("Vortalmo") << int(Answer::Ok);
    QTest::newRow("error") << errorReport(prompt) << int(QMessageBox::Critical) << QStringList{QStringLiteral("OK")}
                           << QStringLiteral("Vortalmo") << int(Answer::Ok);
    // Enter pressed too fast keeps the game going.
    QTest::newRow("confirmation") << confirmation(prompt, QStringLiteral("Uscire dal programma"))
                                  << int(QMessageBox::Question) << yesNo
                                  << QStringLiteral("Uscire dal programma") << int(Answer::No);
    MessageBox yesFirst = confirmation(prompt, QStringLiteral("Prova"));
    yesFirst.defaultButton = DefaultButton::First;
    QTest::newRow("Yes the default") << yesFirst << int(QMessageBox::Question) << yesNo << QStringLiteral("Prova")
                                     << int(Answer::Yes);
}

void TestBoxes::enterOnEachKindOfBox()
{
    QFETCH(MessageBox, request);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, title);
    QFETCH(int, answer);
    FormsRuntime runtime({QString(), QString(), QDir::tempPath() + QStringLiteral("/vortalmo-no-records")});

    // Looks at the box once it is up, then presses Enter on it.
    int seenIcon = -1;
    QStringList seenButtons;
    QString seenTitle;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        seenIcon = int(box->icon());
        seenTitle = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            seenButtons.append(button->text());
        // Where the keyboard is when the box comes up takes the Enter.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    look.start();
    const Answer given = runtime.messageBox(request);

    QCOMPARE(seenIcon, icon);
    seenButtons.sort();
    buttons.sort();
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenTitle, title);
    QCOMPARE(int(given), answer);
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
