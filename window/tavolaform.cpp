// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "tavolaform.h"

#include "announcer.h"
#include "ansi.h"
#include "fonts.h"
#include "formlabel.h"
#include "keys.h"
#include "picturebutton.h"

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

namespace {

const QColor systemText(0, 0, 0);
const QColor cyan(0x00, 0xFF, 0xFF);
const QColor purple(0xC0, 0x00, 0xC0);

struct LabelRow
{
    const char *name;
    QRect place;
    const char *caption;
    const char *family;
    double points;
    bool bold;
    bool italic;
    QColor text;
    QColor background; // invalid: transparent
    bool framed;
    Qt::Alignment alignment;
    bool sizedToText;
};

// The labels in stacking order: the first lies on top.
const LabelRow labelRows[] = {
    {"Label5", {216, 16, 105, 25}, "Esponente", "MS Sans Serif", 13.5, true, false, QColor(0xFF, 0x80, 0xFF), {}, false, Qt::AlignLeft, false},
    {"Label2", {200, 104, 73, 41}, "Base", "MS Serif", 24, true, false, QColor(0x00, 0xFF, 0x00), {}, false, Qt::AlignLeft, false},
    {"lblNum1", {288, 64, 23, 79}, "", "Arial", 48, true, false, systemText, cyan, true, Qt::AlignHCenter, true},
    {"lblNum2", {336, 24, 13, 33}, "", "Arial", 18, true, false, systemText, cyan, true, Qt::AlignHCenter, true},
    {"Label11", {16, 24, 145, 25}, "Tempo restante", "MS Sans Serif", 13.5, false, false, QColor(0xFF, 0xFF, 0x00), {}, false, Qt::AlignLeft, false},
    {"lblconto", {16, 80, 129, 41}, "00.00.00", "Arial Black", 18, true, false, QColor(0xFF, 0xFF, 0x00), {}, true, Qt::AlignLeft, false},
    {"Label14", {32, 368, 95, 28}, "Sfidante", "MS Sans Serif", 13.5, false, false, QColor(0x00, 0x80, 0x00), {}, true, Qt::AlignHCenter, true},
    {"Label13", {512, 496, 97, 29}, "con punti", "MS Sans Serif", 18, false, false, purple, {}, false, Qt::AlignLeft, true},
    {"lblpunti", {632, 496, 18, 37}, "0", "MS Sans Serif", 24, false, false, purple, {}, false, Qt::AlignLeft, true},
    {"Label12", {32, 496, 153, 25}, "Il record  è di ", "MS Sans Serif", 18, false, false, purple, {}, false, Qt::AlignLeft, false},
    {"lblnome1", {32, 408, 11, 28}, "", "MS Sans Serif", 13.5, true, false, QColor(0x00, 0x80, 0x00), {}, true, Qt::AlignLeft, true},
    {"lblnome", {184, 496, 66, 29}, "nome", "MS Sans Serif", 18, true, false, purple, {}, false, Qt::AlignLeft, true},
    {"Label3", {496, 224, 156, 33}, "Risposte totali", "MS Sans Serif", 18, false, false, cyan, {}, true, Qt::AlignLeft, true},
    {"Label1", {240, 224, 168, 33}, "Risposte errate", "MS Sans Serif", 18, false, false, QColor(0xFF, 0x00, 0x00), {}, true, Qt::AlignLeft, true},
    {"lblScore2", {560, 280, 37, 59}, "0", "Times New Roman", 36, true, false, cyan, {}, true, Qt::AlignHCenter, true},
    {"lblScore1", {304, 272, 36, 59}, "0", "Times New Roman", 36, true, false, QColor(0xFF, 0x00, 0x00), {}, true, Qt::AlignHCenter, true},
    {"lblTime", {560, 120, 6, 20}, "", "MS Sans Serif", 12, true, false, systemText, {}, false, Qt::AlignLeft, true},
    {"Label4", {416, 32, 41, 97}, "=", "Arial", 72, true, false, QColor(0xFF, 0x00, 0x00), {}, false, Qt::AlignHCenter, false},
    {"lblScore", {72, 272, 37, 59}, "0", "Times New Roman", 36, true, false, QColor(0x80, 0xFF, 0x80), {}, true, Qt::AlignHCenter, true},
    {"lblMessage", {112, 152, 441, 41}, "", "MS Sans Serif", 24, true, true, QColor(0xFF, 0x00, 0x00), {}, false, Qt::AlignHCenter, false},
    {"Label6", {16, 224, 171, 33}, "Risposte esatte", "MS Sans Serif", 18, false, false, QColor(0x00, 0xFF, 0x00), {}, true, Qt::AlignHCenter, true},
};

const QHash<QString, LabelName> engineLabels = {
    {QStringLiteral("lblNum1"), LabelName::lblNum1},     {QStringLiteral("lblNum2"), LabelName::lblNum2},
    {QStringLiteral("lblMessage"), LabelName::lblMessage}, {QStringLiteral("lblScore"), LabelName::lblScore},
    {QStringLiteral("lblScore1"), LabelName::lblScore1}, {QStringLiteral("lblScore2"), LabelName::lblScore2},
    {QStringLiteral("lblpunti"), LabelName::lblpunti},   {QStringLiteral("lblnome"), LabelName::lblnome},
    {QStringLiteral("lblnome1"), LabelName::lblnome1},   {QStringLiteral("lblconto"), LabelName::lblconto},
};

const QHash<QString, QString> tooltips = {
    {QStringLiteral("txtAnswer"), QStringLiteral("Inserisci il risultato e  premi il tasto  Invio")},
    {QStringLiteral("cmdNext"), QStringLiteral("Go")},
    {QStringLiteral("cmdExit"), QStringLiteral("Ti prego resta ancora, forse riuscirai a battere il record ")},
    {QStringLiteral("lblScore"), QStringLiteral("Questo è il tuo punteggio. Forza con il  record")},
    {QStringLiteral("Image1"), QStringLiteral("Clicca sotto di me per impostare il Timer")},
    {QStringLiteral("lblTime"), QStringLiteral("Clicca sotto di me per attivare il Timer")},
};

// Text reaching the box by any road but the keyboard (pasted, dropped) is
// filtered as typing is: only the characters a key could have put there stay.
class AnswerValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override
    {
        QString kept;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (Tavola::answerKeyPasses(input.at(i).unicode()) && input.at(i).unicode() != KeyCode::Backspace)
                kept.append(input.at(i));
            else if (i < position)
                --position;
        }
        // The box's maximum length has cut a paste to four characters
        // before it comes here.
        input = kept;
        position = std::min(position, int(input.size()));
        return Acceptable;
    }
};

QPixmap iconPicture(const QString &path, int size = 32)
{
    // On a screen scaled by more than 1, NAME@2x.png beside NAME.ico is the
    // picture drawn at twice the size.
    if (qApp->devicePixelRatio() > 1) {
        QString large = path;
        large.replace(large.lastIndexOf(u'.'), large.size(), QStringLiteral("@2x.png"));
        QPixmap picture(large);
        if (picture.width() == 2 * size) {
            picture.setDevicePixelRatio(2);
            return picture;
        }
    }
    QImageReader reader(path);
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        reader.jumpToImage(i);
        const QImage image = reader.read();
        if (image.width() == size)
            return QPixmap::fromImage(image);
    }
    return QPixmap(path);
}

// The window's own pointer: a white pointing hand, its fingertip the hot spot.
QCursor handPointer()
{
    const QPixmap hand = iconPicture(QStringLiteral(":/assets/hand.cur"));
    return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 5, 0);
}

// The system's icon pointer: a small square within a square.
QCursor iconPointer()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(8, 8, 15, 15);
    painter.setBrush(Qt::black);
    painter.drawRect(12, 12, 7, 7);
    painter.end();
    return QCursor(picture, 16, 16);
}

// The window's surface: the background picture, unscaled at the top-left
// corner, and the button face beyond it. The picture is decoded only when the
// window is about to be shown, after the name prompt, and kept at 24 bits a
// pixel: it is most of what the window holds in memory. On a screen scaled by
// more than 1 the picture drawn at twice the size takes its place.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

    void load()
    {
        const int ratio = devicePixelRatioF() > 1 ? 2 : 1;
        if (picture.isNull() || picture.devicePixelRatio() != ratio) {
            picture = QImage(ratio == 2 ? QStringLiteral(":/assets/background@2x.jpg")
                                        : QStringLiteral(":/assets/background.jpg"))
                              .convertedTo(QImage::Format_RGB888);
            picture.setDevicePixelRatio(ratio);
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        load(); // the window may have moved to a screen of another scale
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Button));
        // The source rectangle is in the picture's own pixels; between 1 and
        // 2 the larger picture is shrunk smoothly.
        const qreal ratio = picture.devicePixelRatio();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatioF() != ratio);
        painter.drawImage(QRectF(event->rect()), picture,
                          QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
    }

private:
    QImage picture;
};

} // namespace

TavolaForm::TavolaForm(TavolaServices &services, RecordService &referee)
    : tavola(*this, services, referee)
{
    setObjectName(QStringLiteral("Tavola"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString::fromUtf16(applicationTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    // Named and owned like the controls, so that it is found as they are.
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setParent(this);
    Timer1.setInterval(1000);
    Timer1.start(); // enabled when created; the start of a game switches it off first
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
    controlsBuilt = true;
    auto *surface = new Backdrop(this);
    surface->setObjectName(QStringLiteral("surface"));
    surface->setFixedSize(clientSize);
    surface->setAttribute(Qt::WA_OpaquePaintEvent);
    const QCursor hand = handPointer();
    surface->setCursor(hand);
    setCentralWidget(surface);

    buildLabels(surface, hand);
    buildButtons(surface);
    buildAnswerBox(surface);
    arrangeControls(surface);
    buildMenus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TavolaForm &TavolaForm::prepared() const
{
    auto *self = const_cast<TavolaForm *>(this);
    self->prepare();
    return *self;
}

void TavolaForm::buildLabels(QWidget *surface, const QCursor &hand)
{
    for (const LabelRow &row : labelRows) {
        FormLabel::Look look{row.text, row.background, row.framed, row.alignment, row.sizedToText};
        auto *label = new FormLabel(QString::fromUtf8(row.caption), look,
                                    windowsFont(QLatin1String(row.family), row.points, row.bold, row.italic), surface);
        label->setObjectName(QLatin1String(row.name));
        if (!row.sizedToText)
            label->setGeometry(row.place);
        else
            label->move(row.place.topLeft());
        label->setToolTip(tooltips.value(label->objectName()));
        if (label->objectName() != QLatin1String("lblMessage"))
            label->setCursor(hand);
        const auto engineName = engineLabels.find(label->objectName());
        if (engineName != engineLabels.end())
            labels.insert(*engineName, label);
    }
    labels.value(LabelName::lblMessage)->setCursor(iconPointer());

    auto *Image1 = new QLabel(surface);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(64, 48, 32, 32);
    Image1->setPixmap(iconPicture(QStringLiteral(":/assets/stopwatch.ico")));
    Image1->setToolTip(tooltips.value(Image1->objectName()));
    Image1->setCursor(hand);

    // Stacking: each label above the ones listed after it.
    QList<QWidget *> stack;
    for (const LabelRow &row : labelRows)
        stack.append(surface->findChild<QWidget *>(QLatin1String(row.name), Qt::FindDirectChildrenOnly));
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
    Command1->setFont(windowsFont(QStringLiteral("MS Sans Serif"), 8.25, false));

    cmdExit = new PictureButton(QStringLiteral("E&xit"), purple,
                                {iconPicture(QStringLiteral(":/assets/noentry.ico")), {}, {}}, surface);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(560, 440, 97, 57);
    cmdExit->setFont(buttonFont);
    cmdExit->setCursor(Qt::ArrowCursor);
    connect(cmdExit, &QPushButton::clicked, this, [this] { tavola.raise(Tavola::Event::ExitClick); });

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
        control->setToolTip(tooltips.value(control->objectName()));
        control->installEventFilter(this);
    }
    for (QWidget *button : std::initializer_list<QWidget *>{cmdExit, cmdNext, Command1})
        button->setFocusPolicy(Qt::StrongFocus);

    // The text box and the buttons lie above every label; Command1 under cmdNext.
    Command1->raise();
    cmdExit->raise();
    cmdNext->raise();
    txtAnswer->raise();

    // Above everything, and invisible: it paints nothing.
    announcer = new Announcer(surface);
    announcer->setObjectName(QStringLiteral("announcer"));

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
    QAction *next = contact->addAction(QStringLiteral("NUOVO GIOCO"));
    next->setObjectName(QStringLiteral("Next"));
    connect(next, &QAction::triggered, this, [this] { tavola.raise(Tavola::Event::NewGameClick); });
}

void TavolaForm::showCentered()
{
    prepare();
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    static_cast<Backdrop *>(centralWidget())->load();
    show();
    // The window appears after the name prompt and the welcome: it takes the keyboard.
    raise();
    activateWindow();
}

QString TavolaForm::caption(LabelName label) const
{
    return prepared().labels.value(label)->caption();
}

void TavolaForm::setCaption(LabelName label, const QString &text)
{
    prepare();
    FormLabel *control = labels.value(label);
    control->setCaption(text);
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
    return keyAscii == KeyCode::Cancelled || keyAscii == KeyCode::Enter || tavola.hasEnded();
}

bool TavolaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // T asks for the time left, R for all the screen shows, wherever the
        // keyboard is in the window.
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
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
    if (event->type() == QEvent::WindowStateChange && isVisible())
        tavola.raise(Tavola::Event::Resize);
    QMainWindow::changeEvent(event);
}

void TavolaForm::closeEvent(QCloseEvent *event)
{
    // Closing through the window system runs no handler and stores nothing.
    event->accept();
    if (!unloaded)
        emit closedByPlayer();
}
