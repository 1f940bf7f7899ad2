// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "registertools.h"

#include "csvexport.h"
#include "registerservice.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Prints "vortalmo: PATH: REASON" on standard error and gives exit status 1, the status of every
// failure in this file.
int failed(const QString &path, const QString &reason)
{
    QTextStream(stderr) << QStringLiteral("vortalmo: %1: %2\n").arg(path, reason);
    return 1;
}

} // namespace

// The file appears whole or not at all: a teacher never opens half a year.
int exportRegister(RegisterService &service, const QString &path)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    qint64 count = 0;
    try {
        // The call with no rows and the flag true comes before any piece arrives; every piece is
        // then written with the flag false, and COUNT sums their rows.
        gradebook::writeCsv(file, {}, true);
        service.exportAnswers({}, QString(), [&](const QList<AnswerRow> &rows) {
            gradebook::writeCsv(file, rows, false);
            count += rows.size();
        });
    } catch (const FileError &error) {
        // Drops the temporary file, so a failed export leaves whatever file was at PATH as it was.
        file.cancelWriting();
        return failed(error.path, error.reason);
    }
    // Even after every piece was written, commit() can fail; then nothing has been written at
    // PATH.
    if (!file.commit())
        return failed(path, file.errorString());
    QTextStream(stdout) << QStringLiteral("Nel file %1: %2 risposte.\n").arg(path).arg(count);
    return 0;
}

int erasePupil(RegisterService &service, const QString &account)
{
    // One to 32 letters, digits or "_ . $ # -": "rossi.m" passes, while an empty name or "a b" is
    // refused before the referee is asked.
    static const QRegularExpression accountName(QStringLiteral("^[A-Za-z0-9_.$#-]{1,32}$"));
    if (!accountName.match(account).hasMatch())
        return failed(account, QStringLiteral("non è il nome di un account"));
    try {
        const int erased = service.erasePupil(account);
        QTextStream out(stdout);
        // Erasing nothing is still a success: exit status 0, with its own message.
        if (erased == 0)
            out << QStringLiteral("Nel registro non c'è nessuna partita di %1.\n").arg(account);
        else
            out << QStringLiteral("Cancellate dal registro %1 partite di %2.\n").arg(erased).arg(account);
        return 0;
    } catch (const FileError &error) {
        return failed(error.path, error.reason);
    }
}
