// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "tavolaform.h"

#include "announcer.h"
#include "answervalidator.h"
#include "ansi.h"
#include "backdrop.h"
#include "design.h"
#include "fonts.h"
#include "formlabel.h"
#include "keys.h"
#include "picturebutton.h"
#include "pictures.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QValidator>

TavolaForm::TavolaForm(TavolaServices &services, RecordService &referee)
    : tavola(*this, services, referee)
{
    setObjectName(QStringLiteral("Tavola"));
    // Closing only hides the window; it is destroyed through unload(), which uses deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString::fromUtf16(applicationTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    // Named and owned like the controls, so that it is found as they are.
    Timer1.setObjectName(QStringLiteral("Timer1"));
    // The window is the timer's parent and is named like the controls, so it can be found as they
    // are.
    Timer1.setParent(this);
    Timer1.setInterval(1000);
    Timer1.start(); // enabled when created; the start of a game switches it off first
    // The timer fires every 1000 ms, and each timeout raises one Tick.
    connect(&Timer1, &QTimer::timeout, this, [this] { tavola.raise(Tavola::Event::Tick); });
}

TavolaForm::~TavolaForm() = default;

// The controls cost fonts, pictures and pointers. A game opens with the name
// prompt, which needs none of them: they are built while the prompt is on
// screen, or at the latest when the engine first reaches for a control.
void TavolaForm::prepare()
{
    if (controlsBuilt)
        return;
    // The flag is set before building, so any call to prepare() made while the controls are being
    // built returns at once.
    controlsBuilt = true;
    auto *surface = new Backdrop(this);
    surface->setObjectName(QStringLiteral("surface"));
    surface->setFixedSize(clientSize);
    // This tells Qt that the backdrop paints every pixel itself, so nothing is erased before it
    // paints.
    surface->setAttribute(Qt::WA_OpaquePaintEvent);
    const QCursor hand = handPointer();
    surface->setCursor(hand);
    setCentralWidget(surface);

    buildLabels(surface, hand);
    buildButtons(surface);
    buildAnswerBox(surface);
    arrangeControls(surface);
    buildMenus();
    // The window's size follows the fixed clientSize of the surface plus the menu bar, and the
    // player cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TavolaForm &TavolaForm::prepared() const
{
    // The const getters also build the controls on first use; the cast lets them call prepare().
    auto *self = const_cast<TavolaForm *>(this);
    self->prepare();
    return *self;
}

void TavolaForm::buildLabels(QWidget *surface, const QCursor &hand)
{
    for (const LabelRow &row : labelRows()) {
        FormLabel::Look look{row.text, row.background, row.framed, row.alignment, row.sizedToText};
        auto *label = new FormLabel(QString::fromUtf8(row.caption), look,
                                    windowsFont(QLatin1String(row.family), row.points, row.bold, row.italic), surface);
        label->setObjectName(QLatin1String(row.name));
        // A label sized to its text uses only the top-left of its place; its size is left to the
        // label.
        if (!row.sizedToText)
            label->setGeometry(row.place);
        else
            label->move(row.place.topLeft());
        label->setToolTip(toolTipOf(label->objectName()));
        if (label->objectName() != QLatin1String("lblMessage"))
            label->setCursor(hand);
        // Only labels with an engine name go into labels. The others are built but cannot be
        // reached through caption() or setCaption().
        if (const auto engineName = engineLabel(label->objectName()))
            labels.insert(*engineName, label);
    }
    // This replaces the hand pointer the loop withheld from lblMessage. lblMessage must be one of
    // the engine's labels.
    labels.value(LabelName::lblMessage)->setCursor(iconPointer());

    auto *Image1 = new QLabel(surface);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(64, 48, 32, 32);
    Image1->setPixmap(iconPicture(QStringLiteral(":/assets/stopwatch.ico")));
    Image1->setToolTip(toolTipOf(Image1->objectName()));
    Image1->setCursor(hand);

    // Stacking: each label above the ones listed after it.
    QList<QWidget *> stack;
    for (const LabelRow &row : labelRows())
        stack.append(surface->findChild<QWidget *>(QLatin1String(row.name), Qt::FindDirectChildrenOnly));
    // The stack is raised from its end to its start, so earlier entries end up on top. Image1,
    // placed five entries from the end, lies above the last five labels and below the rest; this
    // needs at least five rows.
    stack.insert(stack.size() - 5, Image1);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        (*it)->raise();
}

void TavolaForm::buildButtons(QWidget *surface)
{
    const QFont buttonFont = windowsFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    Command1 = new QPushButton(QStringLiteral("Command1"), surface);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(56, 456, 57, 41);
    // Command1 uses the same family and size as buttonFont, but not bold.
    Command1->setFont(windowsFont(QStringLiteral("MS Sans Serif"), 8.25, false));

    // cmdExit has no pressed or disabled picture, so it always shows its normal picture, greyed
    // when disabled.
    cmdExit = new PictureButton(QStringLiteral("E&xit"), purple,
                                {iconPicture(QStringLiteral(":/assets/noentry.ico")), {}, {}}, surface);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(560, 440, 97, 57);
    cmdExit->setFont(buttonFont);
    cmdExit->setCursor(Qt::ArrowCursor);
    connect(cmdExit, &QPushButton::clicked, this, [this] { tavola.raise(Tavola::Event::ExitClick); });

    // The three pictures are normal, pressed and disabled. Since the button starts disabled, its
    // disabled picture shows until the engine enables it.
    cmdNext = new PictureButton(QStringLiteral("&Nuovo calcolo"), cyan,
                                {iconPicture(QStringLiteral(":/assets/smile.ico")),
                                 iconPicture(QStringLiteral(":/assets/neutral.ico")),
                                 iconPicture(QStringLiteral(":/assets/laugh.ico"))},
                                surface);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setGeometry(32, 440, 97, 57);
    cmdNext->setFont(buttonFont);
    cmdNext->setEnabled(false);
    cmdNext->setCursor(iconPointer());
    connect(cmdNext, &QPushButton::clicked, this, [this] { tavola.raise(Tavola::Event::NextClick); });
}

void TavolaForm::buildAnswerBox(QWidget *surface)
{
    txtAnswer = new QLineEdit(surface);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
    txtAnswer->setGeometry(528, 40, 161, 80);
    // At most four characters; the validator decides which characters are accepted.
    txtAnswer->setMaxLength(4);
    txtAnswer->setAlignment(Qt::AlignCenter);
    txtAnswer->setFont(windowsFont(QStringLiteral("Arial"), 48, true));
    txtAnswer->setValidator(new AnswerValidator(txtAnswer));
    txtAnswer->setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette box = txtAnswer->palette();
    box.setColor(QPalette::Base, cyan);
    box.setColor(QPalette::Text, systemText);
    txtAnswer->setPalette(box);
}

// Tool tips, keys, stacking and tab order of the text box and the buttons.
void TavolaForm::arrangeControls(QWidget *surface)
{
    for (QWidget *control : std::initializer_list<QWidget *>{cmdExit, cmdNext, txtAnswer, Command1}) {
        control->setToolTip(toolTipOf(control->objectName()));
        // Key presses on these four controls pass through eventFilter() before the controls see
        // them.
        control->installEventFilter(this);
    }
    // StrongFocus lets the buttons take the keyboard both by Tab and by click.
    for (QWidget *button : std::initializer_list<QWidget *>{cmdExit, cmdNext, Command1})
        button->setFocusPolicy(Qt::StrongFocus);

    // The text box and the buttons lie above every label; Command1 under cmdNext.
    Command1->raise();
    // Raised in this order, txtAnswer ends on top and Command1 lowest of the four.
    cmdExit->raise();
    cmdNext->raise();
    txtAnswer->raise();

    // Above everything, and invisible: it paints nothing.
    announcer = new Announcer(surface);
    announcer->setObjectName(QStringLiteral("announcer"));

    // Tab moves from cmdExit to cmdNext, then to txtAnswer, then to Command1.
    setTabOrder(cmdExit, cmdNext);
    setTabOrder(cmdNext, txtAnswer);
    setTabOrder(txtAnswer, Command1);
}

void TavolaForm::buildMenus()
{
    // The first two entries and their items are credits: choosing them does nothing.
    QMenu *infor = menuBar()->addMenu(QStringLiteral("www.vortalmo.it"));
    infor->setObjectName(QStringLiteral("infor"));
    infor->addAction(QStringLiteral("Scuola secondaria di primo grado Vortalmo, Italia"))->setObjectName(QStringLiteral("Ciao"));

    QMenu *copyr = menuBar()->addMenu(QStringLiteral("© Gli autori di Vortalmo"));
    copyr->setObjectName(QStringLiteral("copyr"));
    copyr->addAction(QStringLiteral("Vortalmo è un programma libero. Gli autori di Vortalmo, Via dei Numeri 1, 00100 Roma"))
            ->setObjectName(QStringLiteral("copy"));

    QMenu *contact = menuBar()->addMenu(QStringLiteral("Scrivi agli autori: autori@vortalmo.it"));
    contact->setObjectName(QStringLiteral("contatti"));
    // This is the only menu item connected to the engine: it raises NewGameClick.
    QAction *next = contact->addAction(QStringLiteral("NUOVO GIOCO"));
    next->setObjectName(QStringLiteral("Next"));
    connect(next, &QAction::triggered, this, [this] { tavola.raise(Tavola::Event::NewGameClick); });
}

void TavolaForm::showCentered()
{
    prepare();
    // The size is settled first, so that the frame being centred has its final size.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The backdrop loads just before the window is shown.
    static_cast<Backdrop *>(centralWidget())->load();
    show();
    // The window appears after the name prompt and the welcome: it takes the keyboard.
    raise();
    activateWindow();
}

QString TavolaForm::caption(LabelName label) const
{
    // label must be one of those stored in labels by buildLabels().
    return prepared().labels.value(label)->caption();
}

void TavolaForm::setCaption(LabelName label, const QString &text)
{
    prepare();
    FormLabel *control = labels.value(label);
    control->setCaption(text);
    // Listeners are told the control's object name, not the engine's LabelName.
    emit captionChanged(control->objectName(), text);
}

QString TavolaForm::answerText() const
{
    return prepared().txtAnswer->text();
}

void TavolaForm::setAnswerText(const QString &text)
{
    prepare();
    txtAnswer->setText(text);
}

void TavolaForm::focusAnswer()
{
    prepare();
    txtAnswer->setFocus(Qt::OtherFocusReason);
}

void TavolaForm::setNextEnabled(bool enabled)
{
    prepare();
    cmdNext->setEnabled(enabled);
}

void TavolaForm::focusNext()
{
    prepare();
    cmdNext->setFocus(Qt::OtherFocusReason);
}

void TavolaForm::setAnswerName(const QString &name)
{
    prepare();
    txtAnswer->setAccessibleName(name);
}

void TavolaForm::setAnswerHint(const QString &hint)
{
    prepare();
    // Without a description of its own, the box is described by its tool tip.
    txtAnswer->setAccessibleDescription(hint.isEmpty() ? QString() : hint + u' ' + txtAnswer->toolTip());
}

bool TavolaForm::answerHasKeyboard() const
{
    return prepared().txtAnswer->hasFocus();
}

void TavolaForm::setNextDescription(const QString &description)
{
    prepare();
    cmdNext->setAccessibleDescription(description);
}

void TavolaForm::announce(const QString &text)
{
    prepare();
    announcer->say(text);
}

void TavolaForm::setTimerEnabled(bool enabled)
{
    // The timer exists from construction, so no prepare() is needed here.
    if (enabled)
        Timer1.start();
    else
        Timer1.stop();
}

void TavolaForm::setTitle(const QString &title)
{
    setWindowTitle(title);
    emit captionChanged(objectName(), title);
}

WindowState TavolaForm::windowState() const
{
    if (isMinimized())
        return WindowState::Minimized;
    if (isMaximized())
        return WindowState::Maximized;
    return WindowState::Normal;
}

void TavolaForm::unload()
{
    // The flag makes a later close event emit no closedByPlayer.
    unloaded = true;
    Timer1.stop();
    hide();
    deleteLater();
}

bool TavolaForm::answerKey(QKeyEvent *event)
{
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // cmdNext is the default button: while it is enabled Enter clicks it.
        if (cmdNext->isEnabled()) {
            // The key is consumed; the engine never sees it as an answer key.
            cmdNext->click();
            return true;
        }
        code = KeyCode::Enter;
        break;
    case Qt::Key_Backspace:
        code = KeyCode::Backspace;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab keys are left to Qt, which moves the keyboard along the tab order.
        return false;
    default:
        if (event->text().isEmpty())
            return false; // not a character key: arrows, Home, Delete...
        // Key codes are those of the 8-bit character set.
        code = static_cast<unsigned char>(toAnsi(event->text().left(1)).at(0));
        break;
    }
    Integer keyAscii = Integer::checked(code);
    tavola.raise(Tavola::Event::AnswerKeyPress, keyAscii);
    // When, after the engine's handler, keyAscii is Cancelled or Enter, or the game has ended, the
    // key is swallowed; otherwise the box receives it as usual.
    return keyAscii == KeyCode::Cancelled || keyAscii == KeyCode::Enter || tavola.hasEnded();
}

bool TavolaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // T asks for the time left, R for all the screen shows, wherever the
        // keyboard is in the window.
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // Shift does not block these keys, and because they are caught before answerKey(), T and R
        // never reach the text box.
        if (key->key() == Qt::Key_T && !(key->modifiers() & chord)) {
            tavola.raise(Tavola::Event::TimeKeyPress);
            return true;
        }
        if (key->key() == Qt::Key_R && !(key->modifiers() & chord)) {
            tavola.raise(Tavola::Event::RepeatKeyPress);
            return true;
        }
        if (watched == txtAnswer)
            return answerKey(key);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on a button is always consumed, even when the button is disabled; Alt+Enter passes
        // on.
        if (enter && !key->modifiers().testFlag(Qt::AltModifier)) {
            // Enter on a focused button clicks that button.
            if (auto *button = qobject_cast<QPushButton *>(watched); button && button->isEnabled())
                button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TavolaForm::changeEvent(QEvent *event)
{
    // Only state changes such as minimising, maximising or restoring raise Resize, and only while
    // the window is visible.
    if (event->type() == QEvent::WindowStateChange && isVisible())
        tavola.raise(Tavola::Event::Resize);
    QMainWindow::changeEvent(event);
}

void TavolaForm::closeEvent(QCloseEvent *event)
{
    // Closing through the window system runs no handler and stores nothing.
    event->accept();
    // Without WA_DeleteOnClose, the accepted close only hides the window.
    if (!unloaded)
        emit closedByPlayer();
}
