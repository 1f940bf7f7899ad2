// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A screen reader speaks a notification as soon as it appears, wherever the
// keyboard is, and says its name: the announcement.
QAccessibleInterface *notificationAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("Announcer") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    static const bool installed = (QAccessible::installFactory(notificationAccessible), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    hide();
    // Long enough for a screen reader to read the name once it appears.
    shown.setSingleShot(true);
    shown.setInterval(2000);
    connect(&shown, &QTimer::timeout, this, &QWidget::hide);
}

void Announcer::say(const QString &text)
{
    // It appears once the handler that asked is done: whatever else the
    // handler changes after asking (the answer box emptied, its selection
    // gone) reaches the screen reader first, and cannot cut the
    // announcement short. What one handler asks for is said together.
    pending.append(text);
    if (pending.size() == 1)
        QTimer::singleShot(0, this, &Announcer::appear);
}

void Announcer::appear()
{
    // Hidden first: it is its appearing that the screen reader speaks.
    hide();
    setAccessibleName(pending.join(u' '));
    pending.clear();
    show();
    shown.start();
}

void Announcer::paintEvent(QPaintEvent *)
{
    // Nothing: whatever lies beneath shows through.
}
