// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "csvexport.h"

#include "registertext.h"

#include <QStringList>

namespace gradebook {

namespace {

const QLatin1Char separator(';'); // also in needsQuotes()
const QLatin1String lineEnd("\r\n");

// A sign and digits, blanks around: a year's export asks this of every
// typed answer, so it is a loop rather than a pattern.
bool isWholeNumber(const QString &value)
{
    const QString number = value.trimmed();
    qsizetype first = !number.isEmpty() && (number.front() == u'+' || number.front() == u'-') ? 1 : 0;
    if (first == number.size())
        return false;
    for (qsizetype i = first; i < number.size(); ++i) {
        if (number[i] < u'0' || number[i] > u'9')
            return false;
    }
    return true;
}

// A spreadsheet runs a cell that begins with one of these as a formula (a
// tab or a carriage return may hide such a start); a number is left as it
// is, so "-8" stays a number.
bool looksLikeFormula(const QString &value)
{
    const QString start = value.trimmed();
    if (start.isEmpty() || isWholeNumber(value))
        return false;
    static const QString triggers = QStringLiteral("=+-@");
    return triggers.contains(start.front()) || value.front() == QLatin1Char('\t')
        || value.front() == QLatin1Char('\r');
}

// Calc's import dialog splits on ',' and tab as well as ';' unless told
// otherwise, so a field holding either is quoted too.
bool needsQuotes(const QString &value)
{
    static const QString special = QStringLiteral(";,\t\"\r\n");
    for (const QChar c : value) {
        if (special.contains(c))
            return true;
    }
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

QStringList fields(const AnswerRow &answer)
{
    return {
        csvField(secondText(answer.at), false),
        csvField(answer.account, true),
        csvField(answer.name, true),
        csvField(QString::number(answer.game), false),
        csvField(QString::number(answer.base), false),
        csvField(QString::number(answer.exponent), false),
        csvField(answer.typed, true),
        csvField(answer.verdict, true),
        csvField(answer.mistake, true),
        csvField(QString::number(answer.millis), false),
    };
}

const QStringList columns = {
    QStringLiteral("Data e ora"), QStringLiteral("Account"),   QStringLiteral("Nome"),
    QStringLiteral("Partita"),    QStringLiteral("Base"),      QStringLiteral("Esponente"),
    QStringLiteral("Risposta"),   QStringLiteral("Esito"),     QStringLiteral("Errore"),
    QStringLiteral("Millisecondi"),
};

} // namespace

QString csvField(const QString &value, bool text)
{
    QString field = text && looksLikeFormula(value) ? QLatin1Char('\'') + value : value;
    if (!needsQuotes(field))
        return field;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

void writeCsv(QIODevice &out, const QList<AnswerRow> &answers, bool header)
{
    QString text;
    if (header)
        text = QChar(0xFEFF) + columns.join(separator) + lineEnd;
    for (const AnswerRow &answer : answers)
        text += fields(answer).join(separator) + lineEnd;
    out.write(text.toUtf8());
}

} // namespace gradebook
