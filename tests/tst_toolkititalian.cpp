// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What the toolkit draws itself, the answer box's menu and the standard
// buttons, is Italian once the game's runtime exists and a context menu has
// been asked for, under a desktop in English too (the test runs with LANG=C).
#include "formsruntime.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestToolkitItalian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void answerBoxMenu();
    void standardButton();

private:
    FormsRuntime *runtime = nullptr;
};

void TestToolkitItalian::initTestCase()
{
    QVERIFY2(!QLocale::system().name().startsWith(QLatin1String("it")), "the test must run under a non-Italian language");
    runtime = new FormsRuntime({QString(), QString(), QDir::tempPath() + QStringLiteral("/vortalmo-no-records")});
    // A right click anywhere: the translation arrives before the first menu.
    QWidget somewhere;
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(&somewhere, &click);
}

void TestToolkitItalian::cleanupTestCase()
{
    delete runtime;
}

void TestToolkitItalian::texts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("italian");
    QTest::newRow("undo") << "QLineEdit" << "&Undo" << "Ann&ulla";
    QTest::newRow("redo") << "QLineEdit" << "&Redo" << "&Rifai";
    QTest::newRow("cut") << "QLineEdit" << "Cu&t" << "&Taglia";
    QTest::newRow("paste") << "QLineEdit" << "&Paste" << "&Incolla";
    QTest::newRow("select all") << "QLineEdit" << "Select All" << "Seleziona tutto";
}

void TestToolkitItalian::texts()
{
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, italian);
    QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), english.toLatin1().constData()), italian);
}

void TestToolkitItalian::answerBoxMenu()
{
    QLineEdit box;
    box.setText(QStringLiteral("64"));
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(u'\t', 0, 0));
    }
    QCOMPARE(texts, QStringList({QStringLiteral("Ann&ulla"), QStringLiteral("&Rifai"), QStringLiteral("&Taglia"),
                                 QStringLiteral("&Copia"), QStringLiteral("&Incolla"), QStringLiteral("Elimina"),
                                 QStringLiteral("Seleziona tutto")}));
}

void TestToolkitItalian::standardButton()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    QCOMPARE(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Chiudi"));
}

QTEST_MAIN(TestToolkitItalian)
#include "tst_toolkititalian.moc"
