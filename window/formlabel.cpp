// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "formlabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <qdrawutil.h>

namespace {

// To a screen reader a label is static text, named by what it shows.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(FormLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) { }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const FormLabel *>(widget())->shownText();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *labelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("FormLabel") && object && object->isWidgetType())
        return new LabelAccessible(static_cast<FormLabel *>(object));
    return nullptr;
}

constexpr int mnemonicFlag = Qt::TextShowMnemonic;

// "&&" shows one "&"; a single "&" is not shown.
QString withoutAccessMarks(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        plain.append(text.at(i));
    }
    return plain;
}

} // namespace

FormLabel::FormLabel(const QString &caption, const Look &look, const QFont &font, QWidget *parent)
    : QWidget(parent), look(look)
{
    static const bool installed = (QAccessible::installFactory(labelAccessible), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    if (look.background.isValid())
        setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(font);
    setCaption(caption);
}

void FormLabel::setCaption(const QString &caption)
{
    text = caption;
    if (look.sizedToText)
        resize(sizeForText());
    // A screen reader told of a change looks at the label, and keeps what it
    // found: the toolkit tells it when a label starts showing but never when
    // it becomes visible, so a label looked at while its window was hidden
    // stays "not visible" to it for good, and its review skips it. A hidden
    // label changes silently; it is read afresh once it shows.
    if (isVisible()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    update();
}

QStringList FormLabel::lines() const
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(u'\r', u'\n');
    return normalized.split(u'\n');
}

QString FormLabel::shownText() const
{
    return withoutAccessMarks(lines().join(u'\n')).trimmed();
}

QSize FormLabel::sizeForText() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    const QStringList all = lines();
    for (const QString &line : all)
        width = std::max(width, metrics.size(mnemonicFlag, line).width());
    const int height = metrics.height() * int(all.size());
    return QSize(width + 2 * frameWidth(), height + 2 * frameWidth());
}

void FormLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (look.background.isValid())
        painter.fillRect(rect(), look.background);
    if (look.framed)
        qDrawWinPanel(&painter, rect(), palette(), true);

    const QRect inside = rect().adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth());
    painter.setClipRect(inside);
    painter.setPen(look.text);
    const int horizontal = int(look.alignment & Qt::AlignHorizontal_Mask);
    if (look.sizedToText) {
        // One line per caption line, each aligned on its own.
        const int lineHeight = fontMetrics().height();
        QRect line(inside.left(), inside.top(), inside.width(), lineHeight);
        for (const QString &text : lines()) {
            painter.drawText(line, horizontal | Qt::AlignTop | mnemonicFlag, text);
            line.translate(0, lineHeight);
        }
    } else {
        // A fixed rectangle wraps at blanks; what falls below it is cut off.
        painter.drawText(inside, horizontal | Qt::AlignTop | Qt::TextWordWrap | mnemonicFlag,
                         lines().join(u'\n'));
    }
}
