// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "formsruntime.h"

#include "tavolaform.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The program's icon in the sizes it is drawn in, so the window system never
// scales one: 16 and 22 px have their own drawing. The window system receives
// every size the icon holds with each window; past 64 px (a 32 px icon at
// twice the size) only a screen scaled that much gets them, as they cost
// almost a megabyte at the start and panels and switchers take their large
// icons from the icon theme through the menu entry.
QIcon programIcon()
{
    const qreal largest = 64 * std::max(qreal(1), qApp->devicePixelRatio());
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (size <= largest)
            icon.addFile(QStringLiteral(":/assets/icons/vortalmo-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace

FormsRuntime::FormsRuntime(const connection::RefereeConnection::Place &place) : referee(place)
{
    referee.prepare();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationDisplayName(QString());
}

FormsRuntime::~FormsRuntime()
{
    delete current;
}

int FormsRuntime::run()
{
    showNewTavola();
    if (ended)
        return 0;
    return QApplication::exec();
}

// The icon's pictures are read when a window first needs them; the name
// prompt is mapped before that, and takes the icon a moment later.
void FormsRuntime::showProgramIcon()
{
    if (iconShown)
        return;
    iconShown = true;
    QApplication::setWindowIcon(programIcon());
}

QWidget *FormsRuntime::dialogParent() const
{
    return current && current->isVisible() ? current.data() : nullptr;
}

namespace {

// The width a box needs for the window manager, or under Wayland the
// toolkit's own decoration, to show its whole title in bold: the decoration
// centres the title on the whole bar and cuts it where the three buttons
// begin, so the room is the title plus the buttons' width on both sides.
// The title is measured in the box's own font, with room for bold glyphs,
// which are at most a sixth wider: loading a bold face only to measure
// would delay the name prompt.
int titleRoom(const QWidget &box)
{
    return QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) * 7 / 6 + 200;
}

// A short prompt makes a narrow box, and the window manager would cut its
// title ("Uscire dal programma"): keep the box as wide as its title. Called
// last, as the box lays itself out again when its buttons change.
void widenForTitle(QMessageBox &box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(titleRoom(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
}

} // namespace

namespace {

QMessageBox::Icon iconFor(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Critical:
        return QMessageBox::Critical;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer FormsRuntime::messageBox(const MessageBox &request)
{
    // Once the player has closed the window, no box opens any more: the
    // handler still on its way out finds every question answered No.
    if (ended)
        return request.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    showProgramIcon();
    const QString title = request.title.isNull() ? QString::fromUtf16(applicationTitle) : request.title;
    const QPointer<QWidget> holder = keyboard.holder();
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setText(request.prompt);
    box.setIcon(iconFor(request.icon));
    // The buttons speak Italian whatever the machine's language.
    QPushButton *yes = nullptr;
    if (request.buttons == Buttons::YesNo) {
        yes = box.addButton(QStringLiteral("&Sì"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(request.defaultButton == DefaultButton::Second ? no : yes);
        box.setEscapeButton(no);
    } else {
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    widenForTitle(box);
    // Heard in other words than shown, where the screen carries symbols a
    // voice reads badly; the box looks the same.
    if (!request.spokenTitle.isEmpty())
        box.setAccessibleName(request.spokenTitle);
    if (!request.spokenPrompt.isEmpty()) {
        if (auto *prompt = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            prompt->setAccessibleName(request.spokenPrompt);
    }
    box.exec();
    keyboard.boxClosed(holder);
    if (request.buttons == Buttons::YesNo)
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    return Answer::Ok;
}

namespace {

// Runs WORK once the watched box has been painted, while the player reads
// it: the box came up sooner without it.
class AfterFirstPaint : public QObject
{
public:
    explicit AfterFirstPaint(std::function<void()> work) : work(std::move(work)) { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && work) {
            QTimer::singleShot(0, this, std::exchange(work, nullptr));
        }
        return false;
    }

private:
    std::function<void()> work;
};

} // namespace

QString FormsRuntime::inputBox(const QString &prompt)
{
    if (ended)
        return QString();
    const QPointer<QWidget> holder = keyboard.holder();
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(QString::fromUtf16(applicationTitle));
    dialog.setLabelText(prompt);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    dialog.setInputMode(QInputDialog::TextInput);
    // The name prompt is narrow too: "Vortalmo" came out as "Vortalmc" in a
    // Wayland compositor's title bar. The dialog's layout sets its minimum
    // size itself, so the room goes into the layout.
    if (QLayout *layout = dialog.layout())
        layout->addItem(new QSpacerItem(titleRoom(dialog), 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    // The game's window builds its controls and the program takes its icon
    // while the player reads the prompt: both are ready when the name is.
    AfterFirstPaint finish([this] {
        showProgramIcon();
        if (current)
            current->prepare();
    });
    dialog.installEventFilter(&finish);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.removeEventFilter(&finish);
    keyboard.boxClosed(holder);
    return accepted ? dialog.textValue() : QString();
}

QString FormsRuntime::shortDate()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

TavolaForm *FormsRuntime::newForm()
{
    return new TavolaForm(*this, referee);
}

void FormsRuntime::showNewTavola()
{
    TavolaForm *form = newForm();
    current = form;
    QObject::connect(form, &TavolaForm::closedByPlayer, [this, form] { windowClosed(form); });
    form->engine().raise(Tavola::Event::Load);
    if (form->engine().hasEnded())
        return;
    form->showCentered();
    form->engine().raise(Tavola::Event::Resize);
    form->engine().raise(Tavola::Event::Activate);
}

void FormsRuntime::endProgram()
{
    ended = true;
    if (current)
        current->hide();
    QApplication::exit(0);
}

void FormsRuntime::windowClosed(TavolaForm *form)
{
    if (form == current)
        endProgram();
}
