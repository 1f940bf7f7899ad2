// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What a screen reader says: the question, the verdict, the counters and the
// time left, in words a speech synthesiser reads well.
#include "tavola.h"

#include <QStringList>

#include <cmath>

QString Tavola::spokenQuestion() const
{
    // A synthesiser reads "-3" as a dash or not at all: the sign is a word.
    const int value = base;
    const QString spokenBase = value < 0 ? QStringLiteral("meno ") + QString::number(-value) : QString::number(value);
    return QStringLiteral("Quanto fa %1 elevato alla %2?").arg(spokenBase).arg(exponent.toInt());
}

QString Tavola::spokenCounters() const
{
    using enum LabelName;
    return QStringLiteral("Risposte esatte %1, errate %2, totali %3")
            .arg(caption(lblScore).trimmed(), caption(lblScore1).trimmed(), caption(lblScore2).trimmed());
}

// The feedback as it is shown, then the counters.
QString Tavola::spokenVerdict() const
{
    const QString message = caption(LabelName::lblMessage).trimmed();
    if (message.isEmpty())
        return spokenCounters();
    const QChar last = message.back();
    const bool closed = last == u'!' || last == u'?' || last == u'.';
    return message + (closed ? QStringLiteral(" ") : QStringLiteral(". ")) + spokenCounters();
}

void Tavola::sayTimeLeft()
{
    const int minutes = clockMinutes;
    const int seconds = int(std::lround(clockSeconds));
    QStringList parts;
    if (minutes > 0)
        parts.append(QString::number(minutes) + (minutes == 1 ? QStringLiteral(" minuto") : QStringLiteral(" minuti")));
    if (seconds > 0 || minutes == 0)
        parts.append(QString::number(seconds) + (seconds == 1 ? QStringLiteral(" secondo") : QStringLiteral(" secondi")));
    controls.announce(QStringLiteral("Tempo restante ") + parts.join(QStringLiteral(" e ")) + QStringLiteral(". ")
                      + spokenCounters());
}
