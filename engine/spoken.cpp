// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// What a screen reader says: the question, the verdict, the counters, the
// time left and the record, in words a speech synthesiser reads well.
#include "tavola.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A synthesiser reads "-3" as a dash or not at all: the sign is a word.
QString spokenNumber(int value)
{
    return value < 0 ? QStringLiteral("meno ") + QString::number(-value) : QString::number(value);
}

QString counted(int count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace

QString Tavola::spokenQuestion() const
{
    // "meno 7 elevato alla 2" is heard as -(7 alla 2), the very mistake the
    // game drills against: a negative base is said as one bracketed number,
    // as a teacher reads (-7)^2 aloud.
    const int value = base;
    const QString spokenBase =
            value < 0 ? spokenNumber(value) + QStringLiteral(" tra parentesi") : QString::number(value);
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

QString Tavola::spokenTimeLeft() const
{
    const int minutes = clockMinutes;
    const int seconds = int(std::lround(clockSeconds));
    QStringList parts;
    if (minutes > 0)
        parts.append(counted(minutes, QStringLiteral("minuto"), QStringLiteral("minuti")));
    if (seconds > 0 || minutes == 0)
        parts.append(counted(seconds, QStringLiteral("secondo"), QStringLiteral("secondi")));
    return QStringLiteral("Tempo restante ") + parts.join(QStringLiteral(" e "));
}

// The stored record as the bottom line of the window shows it: "di Luca
// con 7 punti"; empty when there is none yet.
QString Tavola::spokenRecordHolder() const
{
    using enum LabelName;
    const QString holder = caption(lblnome).trimmed();
    const double score = numericValue(caption(lblpunti));
    if (holder.isEmpty() && !(score > 0))
        return QString();
    const int points = std::isfinite(score) ? int(std::clamp(score, -32768.0, 32767.0)) : 0;
    const QString pointsSaid = counted(points, QStringLiteral("punto"), QStringLiteral("punti"));
    return holder.isEmpty() ? QStringLiteral("di ") + pointsSaid
                            : QStringLiteral("di ") + holder + QStringLiteral(" con ") + pointsSaid;
}

QString Tavola::spokenRecord() const
{
    const QString holder = spokenRecordHolder();
    if (holder.isEmpty())
        return QStringLiteral("Non c'è ancora un record.");
    return QStringLiteral("Il record è ") + holder + u'.';
}

QString Tavola::spokenRecordBeaten() const
{
    const QString holder = spokenRecordHolder();
    if (holder.isEmpty())
        return QStringLiteral("È record! Prima di te non c'era un record.");
    return QStringLiteral("È record! Hai battuto il record ") + holder + u'.';
}

// The goodbye at the time-out: the hour count on screen is noise to the ear,
// the final counters are what the player wants to hear.
QString Tavola::spokenGoodbye() const
{
    return QStringLiteral("Tempo scaduto. ") + spokenCounters() + QStringLiteral(". Ciao a presto.");
}

// "13/12/2026" is read slash by slash: "13 dicembre 2026".
QString Tavola::spokenDate(const QString &shortDate)
{
    const QDate date = QDate::fromString(shortDate, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return QString(shortDate).replace(u'/', u' ');
    return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QStringLiteral("d MMMM yyyy"));
}

// The question is the box's name before the box takes the keyboard, so that
// the move says it. Where the keyboard is in the box already, nothing moves
// and nothing would be said: the question is announced instead. The first
// question of a game also tells the record, after the question itself.
void Tavola::poseAloud()
{
    const bool stays = controls.answerHasKeyboard();
    controls.setAnswerName(spokenQuestion());
    controls.setAnswerHint(correctCount + wrongCount == 0 ? spokenRecord() : QString());
    controls.focusAnswer();
    if (stays)
        controls.announce(spokenQuestion());
}

// The verdict is said when "Nuovo calcolo" takes the keyboard, and kept in
// words, with the right value, for the player who asks again after the
// feedback line is gone.
void Tavola::describeVerdict(bool right)
{
    const QString value = spokenNumber(expectedAnswer);
    lastVerdict = right ? QStringLiteral("esatta: il risultato era ") + value
                        : QStringLiteral("sbagliata: il risultato giusto era ") + value;
    controls.setNextDescription(spokenVerdict());
}

void Tavola::sayTimeLeft()
{
    controls.announce(spokenTimeLeft() + QStringLiteral(". ") + spokenCounters());
}

// Everything a sighted player can glance at, in the order they would look.
void Tavola::sayEverything()
{
    const QString verdict = lastVerdict.isEmpty() ? QStringLiteral("Nessuna risposta finora.")
                                                  : QStringLiteral("Ultima risposta ") + lastVerdict + u'.';
    controls.announce(QStringList{spokenQuestion(), verdict, spokenCounters() + u'.', spokenTimeLeft() + u'.',
                                  spokenRecord()}
                              .join(u' '));
}
