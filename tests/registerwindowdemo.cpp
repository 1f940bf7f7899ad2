// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The register window on a made-up class of five pupils with forty games
// each this school year, to look at it as a teacher would: under an X
// server, or offscreen with a picture of it written to a file.
//
//   vortalmo-register-demo [--alunno] [--foto FILE]
//
// --alunno opens it as the pupil mrossi sees it; --foto writes the window
// as drawn to FILE (PNG) and ends. Nothing of it ships.
#include "fakeregister.h"
#include "registertext.h"
#include "registerwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace {

struct Pupil
{
    QString account;
    QStringList names;
    int skill; // right answers of a good game
};

// A wrong answer as a pupil of that kind of mistake would type it.
QString wrongAnswer(const QString &kind, int base, int exponent, int value)
{
    if (kind == QLatin1String("segno"))
        return QString::number(-value);
    if (kind == QLatin1String("prodotto"))
        return QString::number(base * exponent);
    if (kind == QLatin1String("esponente zero"))
        return QStringLiteral("0");
    if (kind == QLatin1String("esponente di uno"))
        return QStringLiteral("1");
    if (kind == QLatin1String("scambio"))
        return QString::number(int(std::pow(exponent, std::abs(base) > 5 ? 2 : std::abs(base))));
    return QString::number(value + 1);
}

void addAnswers(FakeRegister &fake, const GameRow &game, QRandomGenerator &chance)
{
    // The sign is the commonest slip, as in a real class.
    static const QStringList slips = {"segno", "segno", "segno", "prodotto", "prodotto", "esponente zero",
                                      "esponente di uno", "scambio", "altro"};
    QDateTime at = game.started;
    int rightLeft = game.right;
    for (int left = game.right + game.wrong; left > 0; --left) {
        const bool right = int(chance.bounded(left)) < rightLeft;
        rightLeft -= right ? 1 : 0;
        const int size = chance.bounded(2, 13);
        const int base = chance.bounded(2) ? size : -size;
        const int exponent = chance.bounded(0, 4);
        const int value = int(std::pow(base, exponent));
        const QString kind = right ? QString() : slips.at(chance.bounded(int(slips.size())));
        const qint64 millis = chance.bounded(1200, 9000);
        at = at.addMSecs(millis + 800);
        fake.given.append({game.number, at, game.account, game.name, base, exponent,
                           right ? QString::number(value) : wrongAnswer(kind, base, exponent, value),
                           right ? QStringLiteral("esatta") : QStringLiteral("sbagliata"), kind, millis});
    }
}

void fillClass(FakeRegister &fake)
{
    const QList<Pupil> pupils = {
        {"mrossi", {"Marco Rossi", "Marco"}, 22},
        {"gbianchi", {"Giulia Bianchi"}, 28},
        {"lferrari", {"Luca", "Luca Ferrari"}, 14},
        {"sromano", {"Sofia Romano"}, 19},
        {"acolombo", {"Andrea Colombo", "Andrea C."}, 9},
    };
    QRandomGenerator chance(1371);
    const QDate today = QDate::currentDate();
    const QDate start = gradebook::schoolYearStart(today).addDays(10);
    const qint64 span = std::max<qint64>(start.daysTo(today), 40);
    qint64 number = 1000;
    for (const Pupil &pupil : pupils) {
        for (int i = 0; i < 40; ++i) {
            const QDateTime started(start.addDays(i * span / 40), QTime(8 + chance.bounded(6), chance.bounded(60)));
            const int right = std::max(0, pupil.skill * (60 + i) / 100 + chance.bounded(-4, 5));
            const int wrong = chance.bounded(0, 9);
            const bool stopped = i == 39 && pupil.account == QLatin1String("lferrari");
            const QString ending = stopped ? QStringLiteral("interrotta")
                : right > pupil.skill ? QStringLiteral("record") : QStringLiteral("tempo scaduto");
            const GameRow game{++number, pupil.account, pupil.names.at(i % pupil.names.size()), started,
                               stopped ? QDateTime() : started.addSecs(15 * 60), ending, right, wrong};
            fake.played.append(game);
            addAnswers(fake, game, chance);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("alunno"), QStringLiteral("As the pupil mrossi sees it")});
    options.addOption({QStringLiteral("foto"), QStringLiteral("Write the window to FILE and end"), QStringLiteral("FILE")});
    options.process(app);

    FakeRegister fake;
    fillClass(fake);
    if (options.isSet(QStringLiteral("alunno"))) {
        fake.isTeacher = false;
        fake.who = QStringLiteral("mrossi");
    }
    gradebook::RegisterWindow window(fake);
    window.show();
    if (options.isSet(QStringLiteral("foto"))) {
        // Once the window has been laid out and drawn.
        QTimer::singleShot(0, &window, [&] {
            const bool saved = window.grab().save(options.value(QStringLiteral("foto")));
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
