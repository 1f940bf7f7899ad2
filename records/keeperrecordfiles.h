// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The record files through the record keeper: the game never opens them
// itself. Each read and each save runs the keeper once; what it answers
// comes back as the stored pair, whether it stored, or a FileError.
#pragma once

#include "tavola.h"

#include <QByteArray>
#include <QList>
#include <QString>

class KeeperRecordFiles : public RecordFiles
{
public:
    // KEEPER is the keeper program; DIRECTORY the machine-wide record
    // directory that stands in for the Windows directory.
    KeeperRecordFiles(QString keeper, QString directory);

    // The keeper that goes with the running program: installed, or in the
    // build tree, it lies at the same place relative to the program.
    static QString keeperBesideProgram();

    QString windowsDirectory() override;
    StoredRecord readRecord(const QString &directory) override;
    bool saveRecord(const QString &directory, const QString &score, const QByteArray &holder) override;

private:
    // Runs the keeper with ARGUMENTS and INPUT on its standard input, and
    // gives its answer. A keeper that cannot start, dies, or does not
    // answer in time throws FileError naming the keeper.
    QByteArray ask(const QList<QByteArray> &arguments, const QByteArray &input);

    QString keeper;
    QString directory;
};
