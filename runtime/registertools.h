// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The register's command line: the export of every answer the caller may
// see to a CSV file, and a pupil's games erased. The referee decides who
// sees and who erases what; these only ask.
#pragma once

class QString;
class RegisterService;

// Print in Italian; give the program's exit status.
int exportRegister(RegisterService &service, const QString &path);
int erasePupil(RegisterService &service, const QString &account);
