// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "fakes.h"
#include "formlabel.h"
#include "keyboardkeeper.h"
#include "tavolaform.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Qt Test fixture: QTest calls init before and cleanup after each test function, and for
// data-driven tests once per row, so every test starts from a freshly loaded and activated window.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsAreInPlace_data();
    void controlsAreInPlace();
    void labelsStackAsListed();
    void sizedToTextGrowsRightAndDown();
    void accessKeyMarks_data();
    void accessKeyMarks();
    void tabOrderWraps();
    void escapeDoesNothing();
    void enterOnAFocusedButtonClicksIt();
    void enterEvaluatesThenPosesTheNextQuestion();
    void activationDoesNotPoseAnotherQuestion();
    void pastedTextIsFiltered_data();
    void pastedTextIsFiltered();
    void everyPastedCodeIsFilteredAsTyped();
    void clockTicksOnceASecond();
    void tooltips_data();
    void tooltips();
    void newGameIsInTheThirdMenu();
    void labelsAreStaticTextNamedAsShown();
    void questionNamesTheBoxVerdictDescribesNext();
    void timeKeyShowsAnInvisibleNotification_data();
    void timeKeyShowsAnInvisibleNotification();
    void keyboardComesBackFromTheMenuBarAfterABox();
    void keyboardComesBackFromTheMenuBarAfterAnAltChord();
    void repeatKeyShowsAllInAnInvisibleNotification_data();
    void repeatKeyShowsAllInAnInvisibleNotification();
    void questionIsAnnouncedWhenTheKeyboardStaysInTheBox_data();
    void questionIsAnnouncedWhenTheKeyboardStaysInTheBox();
    void firstQuestionTellsTheRecord();

private:
    // Finds a descendant of the form by object name and type T; findChild gives null when the name
    // is absent or the control is of another type.
    template<typename T = QWidget>
    T *control(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    // Rebuilds the posed question from the captions of the two number labels joined by '^', giving
    // strings such as "7^1" or "-2^5" for the comparisons below.
    QString question() const
    {
        return form->caption(LabelName::lblNum1) + u'^' + form->caption(LabelName::lblNum2);
    }

    // Owned by the fixture. The form is built from references to services and files, so cleanup
    // deletes the form before either of them.
    FakeServices *services = nullptr;
    FakeReferee *files = nullptr;
    TavolaForm *form = nullptr;
};

// A window loaded and shown as the program shows it, with scripted boxes.
void TestWindow::init()
{
    services = new FakeServices;
    files = new FakeReferee;
    // Seeds the two record files so the record reads as Bruno with 9 points, the text the
    // announcements below expect.
    files->files.insert(QStringLiteral("/var/games/vortalmo/dasmino.txt"), "9\r\n");
    files->files.insert(QStringLiteral("/var/games/vortalmo/ndasmino.txt"), "Bruno\r\n");
    // Queued so the name prompt raised by the load is answered without a real dialog.
    services->typedNames.enqueue(QStringLiteral("Anna"));
    form = new TavolaForm(*services, *files);
    // Events follow the window's life: Load before showing, Resize once the window is exposed,
    // then Activate, which poses the first question.
    form->engine().raise(Tavola::Event::Load);
    form->showCentered();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->engine().raise(Tavola::Event::Resize);
    // These three values are what the first question is drawn from; every test starts from 7^1.
    files->randoms.append({0.5, 0.5, 0.5}); // 7^1
    form->engine().raise(Tavola::Event::Activate);
    // Boxes shown during start-up are dropped, so each test sees only the boxes its own actions
    // open.
    services->boxes.clear();
}

void TestWindow::cleanup()
{
    delete form;
    delete files;
    delete services;
}

// Each row: a control's object name, its expected rectangle, font family, pixel size, boldness,
// and whether it is sized to its text. For sized-to-text rows only the rectangle's top-left is
// checked. Image1's empty family skips the font checks.
void TestWindow::controlsAreInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("sizedToText");
    const QString sans = QStringLiteral("Liberation Sans");
    const QString serif = QStringLiteral("Liberation Serif");
    QTest::newRow("txtAnswer") << "txtAnswer" << QRect(528, 40, 161, 80) << sans << 64 << true << false;
    QTest::newRow("cmdNext") << "cmdNext" << QRect(32, 440, 97, 57) << sans << 11 << true << false;
    QTest::newRow("cmdExit") << "cmdExit" << QRect(560, 440, 97, 57) << sans << 11 << true << false;
    QTest::newRow("Command1") << "Command1" << QRect(56, 456, 57, 41) << sans << 11 << false << false;
    QTest::newRow("Label5") << "Label5" << QRect(216, 16, 105, 25) << sans << 18 << true << false;
    QTest::newRow("Label2") << "Label2" << QRect(200, 104, 73, 41) << serif << 32 << true << false;
    QTest::newRow("lblNum1") << "lblNum1" << QRect(288, 64, 23, 79) << sans << 64 << true << true;
    QTest::newRow("lblNum2") << "lblNum2" << QRect(336, 24, 13, 33) << sans << 24 << true << true;
    QTest::newRow("Label11") << "Label11" << QRect(16, 24, 145, 25) << sans << 18 << false << false;
    QTest::newRow("lblconto") << "lblconto" << QRect(16, 80, 129, 41) << QStringLiteral("DejaVu Sans") << 24 << true << false;
    QTest::newRow("Label14") << "Label14" << QRect(32, 368, 95, 28) << sans << 18 << false << true;
    QTest::newRow("Label13") << "Label13" << QRect(512, 496, 97, 29) << sans << 24 << false << true;
    QTest::newRow("lblpunti") << "lblpunti" << QRect(632, 496, 18, 37) << sans << 32 << false << true;
    QTest::newRow("Label12") << "Label12" << QRect(32, 496, 153, 25) << sans << 24 << false << false;
    QTest::newRow("lblnome1") << "lblnome1" << QRect(32, 408, 11, 28) << sans << 18 << true << true;
    QTest::newRow("lblnome") << "lblnome" << QRect(184, 496, 66, 29) << sans << 24 << true << true;
    QTest::newRow("Label3") << "Label3" << QRect(496, 224, 156, 33) << sans << 24 << false << true;
    QTest::newRow("Label1") << "Label1" << QRect(240, 224, 168, 33) << sans << 24 << false << true;
    QTest::newRow("lblScore2") << "lblScore2" << QRect(560, 280, 37, 59) << serif << 48 << true << true;
    QTest::newRow("lblScore1") << "lblScore1" << QRect(304, 272, 36, 59) << serif << 48 << true << true;
    QTest::newRow("Image1") << "Image1" << QRect(64, 48, 32, 32) << QString() << 0 << false << false;
    QTest::newRow("lblTime") << "lblTime" << QRect(560, 120, 6, 20) << sans << 16 << true << true;
    QTest::newRow("Label4") << "Label4" << QRect(416, 32, 41, 97) << sans << 96 << true << false;
    QTest::newRow("lblScore") << "lblScore" << QRect(72, 272, 37, 59) << serif << 48 << true << true;
    QTest::newRow("lblMessage") << "lblMessage" << QRect(112, 152, 441, 41) << sans << 32 << true << false;
    QTest::newRow("Label6") << "Label6" << QRect(16, 224, 171, 33) << sans << 24 << false << true;
}

void TestWindow::controlsAreInPlace()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, sizedToText);
    QWidget *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Each control is a direct child of the central widget, so pos() is compared in the central
    // widget's coordinates.
    QCOMPARE(widget->parentWidget(), form->centralWidget());
    QCOMPARE(widget->pos(), place.topLeft());
    // A label sized to its text has the size FormLabel::sizeForText gives, not the one in the
    // table.
    if (sizedToText) {
        auto *label = qobject_cast<FormLabel *>(widget);
        QVERIFY(label);
        QCOMPARE(widget->size(), label->sizeForText());
    } else {
        QCOMPARE(widget->size(), place.size());
    }
    if (!family.isEmpty()) {
        QCOMPARE(widget->font().families().value(0), family);
        QCOMPARE(widget->font().pixelSize(), pixels);
        QCOMPARE(widget->font().bold(), bold);
        // The free family is really there, not a fallback.
        QCOMPARE(QFontInfo(widget->font()).family(), family);
    }
}

void TestWindow::labelsStackAsListed()
{
    const QObjectList children = form->centralWidget()->children();
    // Maps a control's name to its index among the central widget's children.
    auto position = [&children, this](const char *name) { return children.indexOf(control(name)); };
    // Later in the list of children is higher on screen.
    QVERIFY(position("Label5") > position("Label2"));
    QVERIFY(position("lblScore1") > position("Image1"));
    QVERIFY(position("Image1") > position("lblTime"));
    QVERIFY(position("lblMessage") > position("Label6"));
    QVERIFY(position("Command1") > position("Label5"));
    QVERIFY(position("cmdNext") > position("Command1"));
    QVERIFY(position("txtAnswer") > position("cmdNext"));
}

// A label sized to its text stays anchored at its top-left and grows only to the right and down.
void TestWindow::sizedToTextGrowsRightAndDown()
{
    auto *score = control<FormLabel>("lblScore");
    const QRect one = score->geometry();
    form->setCaption(LabelName::lblScore, QStringLiteral("10"));
    QCOMPARE(score->pos(), one.topLeft());
    // A two-character caption must be wider than the starting one.
    QVERIFY(score->width() > one.width());

    auto *record = control<FormLabel>("lblpunti");
    form->setCaption(LabelName::lblpunti, QStringLiteral("12"));
    const int oneLine = record->height();
    form->setCaption(LabelName::lblpunti, QStringLiteral("12\r\n"));
    // The trailing CRLF counts as a second, empty line, so the height doubles exactly.
    QCOMPARE(record->height(), 2 * oneLine);

    auto *name = control<FormLabel>("lblnome1");
    const int shortWidth = name->width();
    form->setCaption(LabelName::lblnome1, QStringLiteral("Massimiliano Bartolomeo"));
    QCOMPARE(name->pos(), QPoint(32, 408));
    // (32, 408) is the place in the table; the long name widens the label by more than 150 pixels
    // without moving it.
    QVERIFY(name->width() > shortWidth + 150);
}

// A single '&' marks an access key and is not shown; '&&' shows as one '&'; plain text passes
// unchanged.
void TestWindow::accessKeyMarks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("single") << "&Anna" << "Anna";
    QTest::newRow("double") << "Anna && Bruno" << "Anna & Bruno";
    QTest::newRow("plain") << "Anna" << "Anna";
}

void TestWindow::accessKeyMarks()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    auto *name = control<FormLabel>("lblnome1");
    form->setCaption(LabelName::lblnome1, caption);
    // caption() gives back the text as set, marks included; only the shown and accessible texts
    // drop them.
    QCOMPARE(form->caption(LabelName::lblnome1), caption);
    QCOMPARE(name->shownText(), shown);
    QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), shown);
    // The width is the text measured with mnemonics processed plus 4 pixels. For "&Anna" that is
    // the width of "Anna" plus 4.
    QCOMPARE(name->width(), name->fontMetrics().size(Qt::TextShowMnemonic, caption).width() + 4);
}

// Focus starts in the answer box. Tab visits Command1, cmdExit, then the box again; cmdNext is
// left out because it is disabled until an answer is evaluated.
void TestWindow::tabOrderWraps()
{
    QApplication::setActiveWindow(form);
    QCOMPARE(QApplication::focusWidget(), control("txtAnswer"));
    const char *expected[] = {"Command1", "cmdExit", "txtAnswer", "Command1"};
    for (const char *name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
    // Enter and Space on Command1 do nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(services->boxes.isEmpty());
    // The question is still the one from init, so nothing on Command1 evaluated or posed anything.
    QCOMPARE(question(), QStringLiteral("7^1"));
}

// Escape neither clears the typed text, nor opens a box, nor closes the window.
void TestWindow::escapeDoesNothing()
{
    QTest::keyClicks(control("txtAnswer"), QStringLiteral("12"));
    QTest::keyClick(control("txtAnswer"), Qt::Key_Escape);
    QCOMPARE(form->answerText(), QStringLiteral("12"));
    QVERIFY(services->boxes.isEmpty());
    QVERIFY(form->isVisible());
}

void TestWindow::enterOnAFocusedButtonClicksIt()
{
    // The queued No answers the exit confirmation, so the window stays open after the box.
    services->answers.enqueue(Answer::No);
    control("cmdExit")->setFocus();
    QTest::keyClick(control("cmdExit"), Qt::Key_Return);
    // prompts() lists the texts of the boxes shown; the double space is part of the expected text.
    QCOMPARE(services->prompts(), QStringList{QStringLiteral("Vuoi veramente lasciarmi  ?")});
    // The access keys of the captions.
    QCOMPARE(control<QPushButton>("cmdExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    QCOMPARE(control<QPushButton>("cmdNext")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));
}

// cmdNext is disabled until an answer has been evaluated; 7 is the right answer to 7^1.
void TestWindow::enterEvaluatesThenPosesTheNextQuestion()
{
    auto *box = control<QLineEdit>("txtAnswer");
    auto *next = control<QPushButton>("cmdNext");
    QVERIFY(!next->isEnabled());
    QTest::keyClicks(box, QStringLiteral("7"));
    files->randoms.enqueue(0.0);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form->caption(LabelName::lblMessage), QStringLiteral("Esatto!!"));
    // lblScore counts right answers.
    QCOMPARE(form->caption(LabelName::lblScore), QStringLiteral("1"));
    QVERIFY(next->isEnabled());
    // After the evaluation, focus moves to cmdNext.
    QCOMPARE(QApplication::focusWidget(), next);

    // Back in the box, Enter clicks cmdNext and does not evaluate again.
    box->setFocus();
    // The values for the next question, which these draws make 2^1.
    files->randoms.append({0.0, 0.5, 0.0}); // 2^1
    QTest::keyClick(box, Qt::Key_Return);
    // lblScore2 counts answers given; it stays at 1, which proves Enter in the box did not
    // evaluate a second time.
    QCOMPARE(form->caption(LabelName::lblScore2), QStringLiteral("1"));
    QCOMPARE(question(), QStringLiteral("2^1"));
    QCOMPARE(form->answerText(), QString());
    // The new question empties the box, disables cmdNext again and leaves focus in the box.
    QVERIFY(!next->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box);

}

// A WindowActivate event and a minimize and restore cycle must not draw a new question: the
// question and the draw count stay as init left them.
void TestWindow::activationDoesNotPoseAnotherQuestion()
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form, &activate);
    form->showMinimized();
    form->showNormal();
    QCOMPARE(question(), QStringLiteral("7^1"));
    QCOMPARE(files->draws, 3);
}

// Letters are dropped, the text is cut to four characters, blanks and '+' are dropped while '-' is
// kept, and a line break is dropped.
void TestWindow::pastedTextIsFiltered_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letters") << "1a2b" << "12";
    QTest::newRow("too long") << "99999" << "9999";
    QTest::newRow("blanks and signs") << "-4 +" << "-4";
    QTest::newRow("line break") << "12\n" << "12";
}

void TestWindow::pastedTextIsFiltered()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    auto *box = control<QLineEdit>("txtAnswer");
    // insert() stands in for a paste: the text reaches the box in one piece, not key by key.
    box->insert(pasted);
    QCOMPARE(box->text(), kept);
    // The filtered text is still evaluated as an answer. lblScore2 becomes 1 and the game goes on.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form->caption(LabelName::lblScore2), QStringLiteral("1"));
    QVERIFY(!form->engine().hasEnded());
}

// A paste keeps just the characters a key could have typed, over every
// 8-bit code.
void TestWindow::everyPastedCodeIsFilteredAsTyped()
{
    // Only digits and '-' are kept.
    auto *box = control<QLineEdit>("txtAnswer");
    const QString typable = QStringLiteral("0123456789-");
    // Each code from 0 to 255 is put between '1' and '2'. For example, code 97 ('a') leaves "12"
    // and code 45 ('-') leaves "1-2". The box is cleared first, so earlier codes never add up.
    for (int code = 0; code <= 255; ++code) {
        const QChar character(code);
        box->clear();
        box->insert(u'1' + QString(character) + u'2');
        const QString kept = typable.contains(character) ? u'1' + QString(character) + u'2' : QStringLiteral("12");
        QVERIFY2(box->text() == kept, qPrintable(QStringLiteral("code %1 left \"%2\"").arg(code).arg(box->text())));
    }
}

// The fifteen minutes are counted in ticks of the window's timer: one a
// second, from the end of the name prompt on.
void TestWindow::clockTicksOnceASecond()
{
    // The timer is found by its object name. It must repeat every 1000 ms and is already running
    // because init answered the name prompt.
    auto *timer = form->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(timer->isActive());
}

// The texts are compared exactly, double spaces included. An empty string means the control has no
// tooltip.
void TestWindow::tooltips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("txtAnswer") << "txtAnswer" << "Inserisci il risultato e  premi il tasto  Invio";
    QTest::newRow("cmdNext") << "cmdNext" << "Go";
    QTest::newRow("cmdExit") << "cmdExit" << "Ti prego resta ancora, forse riuscirai a battere il record ";
    QTest::newRow("lblScore") << "lblScore" << "Questo è il tuo punteggio. Forza con il  record";
    QTest::newRow("Image1") << "Image1" << "Clicca sotto di me per impostare il Timer";
    QTest::newRow("lblTime") << "lblTime" << "Clicca sotto di me per attivare il Timer";
    QTest::newRow("Label6 has none") << "Label6" << "";
}

void TestWindow::tooltips()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QCOMPARE(form->findChild<QWidget *>(name)->toolTip(), tip);
}

// The menu bar has three menus, and the third holds the single "NUOVO GIOCO" action named Next.
// Triggering it asks for confirmation, which the queued No declines.
void TestWindow::newGameIsInTheThirdMenu()
{
    const QList<QAction *> entries = form->menuBar()->actions();
    QCOMPARE(entries.size(), 3);
    QList<QAction *> items = entries[2]->menu()->actions();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0]->objectName(), QStringLiteral("Next"));
    QCOMPARE(items[0]->text(), QStringLiteral("NUOVO GIOCO"));
    services->answers.enqueue(Answer::No);
    items[0]->trigger();
    QCOMPARE(services->prompts(), QStringList{QStringLiteral("INIZIAMO UNA NUOVA GARA  ?")});
    // The credits do nothing.
    entries[0]->menu()->actions().value(0)->trigger();
    entries[1]->menu()->actions().value(0)->trigger();
    // Still one box, the new-game prompt: the first entries of the first two menus open nothing.
    QCOMPARE(services->boxes.size(), 1);
}

void TestWindow::labelsAreStaticTextNamedAsShown()
{
    // There are 21 FormLabels on the central widget. Each is exposed to assistive technology as
    // static text whose name is the shown text, without access-key marks.
    const QList<FormLabel *> all = form->centralWidget()->findChildren<FormLabel *>();
    QCOMPARE(all.size(), 21);
    for (FormLabel *label : all) {
        QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(label);
        QVERIFY(seen);
        QCOMPARE(seen->role(), QAccessible::StaticText);
        QCOMPARE(seen->text(QAccessible::Name), label->shownText());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(control("Label11"))->text(QAccessible::Name),
             QStringLiteral("Tempo restante"));
}

// The box's accessible name reads the question in words. After the wrong answer 8, cmdNext's
// description carries the verdict, the right result 7 and the counts.
void TestWindow::questionNamesTheBoxVerdictDescribesNext()
{
    auto *box = control<QLineEdit>("txtAnswer");
    auto *next = control<QPushButton>("cmdNext");
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
             QStringLiteral("Quanto fa 7 elevato alla 1?"));
    QTest::keyClicks(box, QStringLiteral("8"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(QAccessible::queryAccessibleInterface(next)->text(QAccessible::Description),
             QStringLiteral("Sbagliato!! 7. Risposte esatte 0, errate 1, totali 1"));
    // What the eye sees stays as it was.
    QCOMPARE(box->toolTip(), QStringLiteral("Inserisci il risultato e  premi il tasto  Invio"));
    QCOMPARE(next->toolTip(), QStringLiteral("Go"));

    // A negative base is read as "meno 2 tra parentesi". Enter on the focused cmdNext poses the
    // question.
    files->randoms.append({0.0, 0.0, 0.5}); // -2^5
    QTest::keyClick(next, Qt::Key_Return);
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
             QStringLiteral("Quanto fa meno 2 tra parentesi elevato alla 5?"));
}

// Rows: lower-case and upper-case T in the answer box, and t on each of the two buttons.
void TestWindow::timeKeyShowsAnInvisibleNotification_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("answer box, t") << "txtAnswer" << int(Qt::NoModifier);
    QTest::newRow("answer box, T") << "txtAnswer" << int(Qt::ShiftModifier);
    QTest::newRow("Nuovo calcolo") << "cmdNext" << int(Qt::NoModifier);
    QTest::newRow("Exit") << "cmdExit" << int(Qt::NoModifier);
}

void TestWindow::timeKeyShowsAnInvisibleNotification()
{
    QFETCH(QString, focused);
    QFETCH(int, modifiers);
    // A wrong answer first, so the counts in the notification are nonzero.
    QTest::keyClicks(control("txtAnswer"), QStringLiteral("4"));
    QTest::keyClick(control("txtAnswer"), Qt::Key_Return);
    auto *announcer = control("announcer");
    QVERIFY(announcer);
    // The announcer is a hidden child widget named "announcer" that exists only to carry
    // notifications.
    QVERIFY(!announcer->isVisible());
    QWidget *target = form->findChild<QWidget *>(focused);
    target->setFocus();
    // A screenshot before the key, to prove the notification changes nothing on screen.
    const QImage before = form->grab().toImage();

    QTest::keyClick(target, Qt::Key_T, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents(); // the notification appears once the key's handler is done
    QVERIFY(announcer->isVisible());
    QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(seen->role(), QAccessible::Notification);
    QCOMPARE(seen->text(QAccessible::Name),
             QStringLiteral("Tempo restante 15 minuti. Risposte esatte 0, errate 1, totali 1"));
    // The box still holds "4": evaluation does not clear it and the T key is not typed into it.
    QCOMPARE(form->answerText(), QStringLiteral("4"));
    QVERIFY(services->boxes.isEmpty());
    QCOMPARE(form->grab().toImage(), before);
}

// A box closed on the answer box hands the keyboard back to it; a stray wake of the menu bar is
// undone until the player presses Alt again.
void TestWindow::keyboardComesBackFromTheMenuBarAfterABox()
{
    QApplication::setActiveWindow(form);
    KeyboardKeeper keeper;
    auto *box = control("txtAnswer");
    control("cmdExit")->setFocus();
    box->setFocus();
    // A stray Alt woke the menu bar just before a box opened.
    form->menuBar()->setFocus();
    QCOMPARE(keeper.holder(), box);

    // boxClosed makes the box the holder and starts watching for the menu bar taking focus.
    keeper.boxClosed(box);
    QCOMPARE(QApplication::focusWidget(), box);
    // Another stray Alt, released after the box closed.
    form->menuBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), box);

    // A fresh Alt of the player's own still reaches the menu bar.
    QTest::keyPress(box, Qt::Key_Alt, Qt::AltModifier);
    form->menuBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->menuBar());
    // Releases Alt so no modifier stays pressed for later tests.
    QTest::keyRelease(form->menuBar(), Qt::Key_Alt);
}

// With no box and no chord, the menu bar keeps focus when woken. After an Alt+N chord, the menu
// bar's focus goes back to cmdNext.
void TestWindow::keyboardComesBackFromTheMenuBarAfterAnAltChord()
{
    QApplication::setActiveWindow(form);
    KeyboardKeeper keeper;
    auto *box = control("txtAnswer");
    auto *next = control("cmdNext");
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), next);
    // With no chord and no box, the menu bar takes the keyboard when woken.
    form->menuBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->menuBar());
    next->setFocus();

    // Alt+N clicks "Nuovo calcolo"; the Alt released late wakes the menu bar.
    QTest::keyClick(next, Qt::Key_N, Qt::AltModifier);
    form->menuBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), next);
}

// Rows as for the T key: r and R in the box, r on each button.
void TestWindow::repeatKeyShowsAllInAnInvisibleNotification_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("answer box, r") << "txtAnswer" << int(Qt::NoModifier);
    QTest::newRow("answer box, R") << "txtAnswer" << int(Qt::ShiftModifier);
    QTest::newRow("Nuovo calcolo") << "cmdNext" << int(Qt::NoModifier);
    QTest::newRow("Exit") << "cmdExit" << int(Qt::NoModifier);
}

void TestWindow::repeatKeyShowsAllInAnInvisibleNotification()
{
    QFETCH(QString, focused);
    QFETCH(int, modifiers);
    // A wrong answer 8 to 7^1 gives the notification a verdict to repeat.
    QTest::keyClicks(control("txtAnswer"), QStringLiteral("8"));
    QTest::keyClick(control("txtAnswer"), Qt::Key_Return);
    auto *announcer = control("announcer");
    QVERIFY(!announcer->isVisible());
    QWidget *target = form->findChild<QWidget *>(focused);
    target->setFocus();
    // Whatever the box holds is kept, to prove R is not typed into it.
    const QString typed = form->answerText();
    const QImage before = form->grab().toImage();

    QTest::keyClick(target, Qt::Key_R, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents(); // the notification appears once the key's handler is done
    QVERIFY(announcer->isVisible());
    QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(seen->role(), QAccessible::Notification);
    // The notification joins the question, the last verdict with the right result, the counts, the
    // remaining time and the record holder.
    QCOMPARE(seen->text(QAccessible::Name),
             QStringLiteral("Quanto fa 7 elevato alla 1? Ultima risposta sbagliata: il risultato giusto era 7. "
                            "Risposte esatte 0, errate 1, totali 1. Tempo restante 15 minuti. "
                            "Il record è di Bruno con 9 punti."));
    // The box keeps what was typed, no box opens, and the screen is as it was.
    QCOMPARE(form->answerText(), typed);
    QVERIFY(services->boxes.isEmpty());
    QCOMPARE(form->grab().toImage(), before);
}

void TestWindow::questionIsAnnouncedWhenTheKeyboardStaysInTheBox_data()
{
    QTest::addColumn<QString>("enterOn");
    QTest::addColumn<bool>("announced");
    // The keyboard moves to the box, and the move says the question.
    QTest::newRow("Enter on Nuovo calcolo") << "cmdNext" << false;
    // The pupil went back to the box: Enter there poses the next question
    // and nothing moves.
    QTest::newRow("Enter in the answer box") << "txtAnswer" << true;
}

// After a right answer focus is on cmdNext. Enter on the chosen target poses -2^5 and focus ends
// in the box either way. The question is announced only when focus was already there, since
// otherwise the focus move itself makes the box's name, the question, heard.
void TestWindow::questionIsAnnouncedWhenTheKeyboardStaysInTheBox()
{
    QFETCH(QString, enterOn);
    QFETCH(bool, announced);
    QApplication::setActiveWindow(form);
    auto *box = control<QLineEdit>("txtAnswer");
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), control("cmdNext"));
    // Object names are ASCII, so the Latin-1 conversion keeps them intact for control().
    QWidget *target = control(enterOn.toLatin1().constData());
    target->setFocus();
    auto *announcer = control("announcer");
    QVERIFY(!announcer->isVisible());

    files->randoms.append({0.0, 0.0, 0.5}); // -2^5
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(question(), QStringLiteral("-2^5"));
    QCOMPARE(QApplication::focusWidget(), box);
    // Announced once the handler is done, after the box was emptied.
    QVERIFY(!announcer->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(announcer->isVisible(), announced);
    if (announced) {
        QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name),
                 QStringLiteral("Quanto fa meno 2 tra parentesi elevato alla 5?"));
    }
}

// After the welcome the keyboard is in the answer box: the screen reader
// says the question, then the record, then the box's help.
void TestWindow::firstQuestionTellsTheRecord()
{
    auto *box = control<QLineEdit>("txtAnswer");
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description),
             QStringLiteral("Il record è di Bruno con 9 punti. Inserisci il risultato e  premi il tasto  Invio"));
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    // Enter on cmdNext poses the second question.
    QTest::keyClick(control("cmdNext"), Qt::Key_Return);
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description), box->toolTip());
    QCOMPARE(box->toolTip(), QStringLiteral("Inserisci il risultato e  premi il tasto  Invio"));
}

// QTEST_MAIN builds the application object and runs every private slot in declaration order. The
// moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
