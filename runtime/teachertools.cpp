// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "teachertools.h"

#include "ansi.h"
#include "refereeconnection.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QTextStream>

#include <functional>

namespace {

// A text for the teacher's terminal: a control character (C0, DEL or C1:
// the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D of a name read as themselves)
// could start an escape sequence there, so it is shown as "?". The files
// keep the bytes as they are.
QString printable(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}

QString oneLine(const QByteArray &bytes)
{
    return printable(fromAnsi(bytes).remove(u'\r').remove(u'\n').trimmed());
}

// "2026-12-13 10:05:00" as "13/12/2026 10:05".
QString when(const QByteArray &stamp)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString::fromLatin1(stamp);
}

// One line of the history: "<date time>\t<score>\t<account>\t<name>", and
// since 1.2 a fifth field: "partita", "confermata" or "annullata" and the
// game.
QString describeChange(const QByteArray &line)
{
    const QByteArrayList fields = line.split('\t');
    if (fields.size() != 4 && fields.size() != 5)
        return QString();
    const QString account = printable(QString::fromUtf8(fields[2]));
    const QString what = fields.size() == 5 ? printable(QString::fromUtf8(fields[4])) : QString();
    const QString game = what.section(u' ', 1);
    const QString record = fields[1] == "-" ? QStringLiteral("nessun record")
                                            : QStringLiteral("punti %1  %2").arg(QString::fromLatin1(fields[1]), oneLine(fields[3]));
    if (what.startsWith(QStringLiteral("annullata ")))
        return QStringLiteral("  %1  partita %2 annullata da %3: ora %4").arg(when(fields[0]), game, account, record);
    if (what.startsWith(QStringLiteral("confermata ")))
        return QStringLiteral("  %1  %2  confermata da %3 (partita %4)").arg(when(fields[0]), record, account, game);
    if (fields[1] == "-")
        return QStringLiteral("  %1  azzerato da %2").arg(when(fields[0]), account);
    if (!game.isEmpty())
        return QStringLiteral("  %1  %2  (utente %3, partita %4)").arg(when(fields[0]), record, account, game);
    return QStringLiteral("  %1  %2  (utente %3)").arg(when(fields[0]), record, account);
}

int refused(const FileError &error)
{
    QTextStream(stderr) << QStringLiteral("vortalmo: %1: %2\n").arg(error.path, error.reason);
    return 1;
}

// Prints what CALL says on standard output, or the referee's refusal on
// standard error; gives the exit status.
int told(const std::function<QString()> &call)
{
    try {
        QTextStream(stdout) << call();
        return 0;
    } catch (const FileError &error) {
        return refused(error);
    }
}

} // namespace

int showRecord(connection::RefereeConnection &referee)
{
    QTextStream out(stdout);
    try {
        const QByteArray history = referee.history();
        const StoredRecord record = referee.readRecord();
        const QString score = oneLine(record.score);
        if (score.isEmpty())
            out << QStringLiteral("Non c'è ancora un record.\n");
        else
            out << QStringLiteral("Il record è di %1 con punti %2.\n").arg(oneLine(record.holder), score);
        QStringList changes;
        for (const QByteArray &line : history.split('\n')) {
            const QString change = describeChange(line);
            if (!change.isEmpty())
                changes.prepend(change);
        }
        out << (changes.isEmpty() ? QStringLiteral("Nessun cambio del record registrato.\n")
                                  : QStringLiteral("Cambi del record, dal più recente:\n") + changes.join(u'\n') + u'\n');
        return 0;
    } catch (const FileError &error) {
        out.flush();
        return refused(error);
    }
}

int resetRecord(connection::RefereeConnection &referee)
{
    return told([&] {
        referee.resetRecord();
        return QStringLiteral("Record azzerato: la prossima partita conclusa lo stabilisce di nuovo.\n");
    });
}

int confirmGame(connection::RefereeConnection &referee, qint64 number)
{
    return told([&] {
        return (referee.confirmGame(number)
                        ? QStringLiteral("Partita %1 confermata: ora ha il record.\n")
                        : QStringLiteral("Partita %1 confermata: il record attuale vale almeno altrettanto e resta "
                                         "quello.\n"))
                .arg(number);
    });
}

int strikeGame(connection::RefereeConnection &referee, qint64 number)
{
    return told([&] {
        return (referee.strikeGame(number)
                        ? QStringLiteral("Partita %1 annullata: il record torna a quello che aveva sostituito.\n")
                        : QStringLiteral("Partita %1 annullata: non aveva il record, che resta com'è.\n"))
                .arg(number);
    });
}
