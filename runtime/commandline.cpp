// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "commandline.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef VORTALMO_VERSION
// A build that defines no VORTALMO_VERSION prints "0" as its version in the --version text.
#define VORTALMO_VERSION "0"
#endif

namespace CommandLine {

namespace {

// handle prints this to standard output for --help or -h and returns 0, before the toolkit has
// started, so no display is needed.
const char help[] = "Uso: vortalmo [OPZIONE]\n"
                    "Quiz sulle potenze dei numeri relativi: per quindici minuti una potenza\n"
                    "dopo l'altra, con il record della scuola condiviso da tutti gli utenti.\n"
                    "\n"
                    "Come si gioca\n"
                    "  Scrivi il tuo nome, poi il risultato di ogni potenza: la base va da 2\n"
                    "  a 12 o da -12 a -2, l'esponente da 0 a 9. Il primo Invio dà il\n"
                    "  verdetto (\"Esatto!!\" oppure \"Sbagliato!!\" con il risultato giusto),\n"
                    "  il secondo fa la domanda seguente. Il gioco conta le risposte esatte,\n"
                    "  quelle sbagliate e il totale.\n"
                    "    T        dice il tempo che resta e i punteggi (per il lettore di schermo)\n"
                    "    R        ripete la domanda, l'ultimo verdetto, i punteggi, il tempo e il\n"
                    "             record (per il lettore di schermo)\n"
                    "    Alt+N    Nuovo calcolo: la domanda seguente\n"
                    "    Alt+X    Exit: esce dal gioco, dopo averlo chiesto\n"
                    "  L'orologio conta quindici minuti all'indietro: a 00:00:00 la partita\n"
                    "  finisce. Con la finestra ridotta a icona, il titolo dice i minuti che\n"
                    "  restano. NUOVO GIOCO, nel menu, ricomincia da capo.\n"
                    "\n"
                    "Il record\n"
                    "  Chi finisce la partita (tempo scaduto, Exit o NUOVO GIOCO) con più\n"
                    "  risposte esatte del record lo batte, e il suo nome resta per tutti.\n"
                    "  Domande e risposte le giudica il servizio dei record, che conta da sé e\n"
                    "  registra soltanto ciò che ha contato: nessun giocatore può scrivere un\n"
                    "  record a mano. Una risposta data prima del tempo che serve a leggere e\n"
                    "  scrivere riceve il verdetto appena quel tempo è passato; una partita a\n"
                    "  un ritmo che nessuna mano tiene diventa record solo se un insegnante la\n"
                    "  conferma. Azzerare il record possono soltanto root e gli insegnanti del\n"
                    "  gruppo vortalmo-maestri (l'amministratore: adduser maestra vortalmo-maestri).\n"
                    "\n"
                    "Opzioni\n"
                    "  -h, --help           mostra questo aiuto ed esce\n"
                    "  -v, --version        mostra la versione ed esce\n"
                    "      --record         mostra il record e le sue ultime modifiche ed esce\n"
                    "      --azzera-record  azzera il record ed esce (root e vortalmo-maestri)\n"
                    "      --registro       apre il registro delle partite: un insegnante vede\n"
                    "                       tutti gli alunni, un alunno le sue partite\n"
                    "      --esporta-registro FILE\n"
                    "                       scrive in FILE (CSV) ogni risposta del registro che\n"
                    "                       si può vedere, una per riga, ed esce\n"
                    "      --cancella-alunno ACCOUNT\n"
                    "                       cancella dal registro le partite di ACCOUNT ed esce\n"
                    "                       (root e vortalmo-maestri)\n"
                    "      --conferma-partita N\n"
                    "                       conferma la partita N del registro, trattenuta\n"
                    "                       perché troppo veloce: se batte il record, lo\n"
                    "                       diventa (root e vortalmo-maestri)\n"
                    "      --annulla-partita N\n"
                    "                       annulla la partita N del registro: se ha il\n"
                    "                       record, torna quello che aveva sostituito\n"
                    "                       (root e vortalmo-maestri)\n"
                    "\n"
                    "Accetta anche le opzioni di Qt -platform NOME e -display SCHERMO.\n"
                    "\n"
                    "Sito: <https://www.vortalmo.it>\n";

// The version number is joined into the first line by adjacent string literals; handle prints this
// for --version or -v and returns 0.
const char version[] = "Vortalmo " VORTALMO_VERSION "\n"
                       "Copyright (C) 2026 Gli autori di Vortalmo\n"
                       "Licenza GPLv3 o successiva: <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                       "Questo è software libero: chi lo riceve può modificarlo e ridistribuirlo.\n"
                       "Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge.\n";

// The toolkit's options that the program lets through, and whether each
// takes the next argument as its value. The toolkit accepts them with one
// dash or two.
struct ToolkitOption
{
    const char *name;
    bool takesValue;
};
// handle strips one or two leading dashes before comparing, so "-platform" and "--platform" both
// match; an option with takesValue consumes the next argument whatever it holds.
const ToolkitOption toolkitOptions[] = {
    {"platform", true},
    {"display", true},
};

// Writes the complaint and a pointer to --help to standard error, and returns 2 so that handle can
// hand it straight back as the exit status.
int wrongArgument(const char *what, const char *argument)
{
    std::fprintf(stderr, "vortalmo: %s: %s\nPer l'elenco delle opzioni: vortalmo --help\n", what, argument);
    return 2;
}

// What the toolkit said while starting, shown only if the start succeeds.
struct HeldMessage
{
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};
// The constructor allocates this before installing guardHandler, and release restores the previous
// handler before deleting it, so guardHandler never appends to a null list.
QList<HeldMessage> *heldMessages = nullptr;
// The handler in place before the guard; release puts it back.
QtMessageHandler previousHandler = nullptr;

void guardHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Only a fatal message ends the program; every other type is held for release.
    if (type == QtFatalMsg) {
        // The toolkit would abort right after this: leave first, quietly.
        std::fputs("vortalmo: nessuno schermo disponibile: il gioco va avviato in una sessione grafica\n", stderr);
        std::fflush(stderr);
        // _Exit skips atexit handlers and static destructors, so the held messages are never
        // printed and the toolkit never reaches its own abort.
        std::_Exit(1);
    }
    // The context's strings are literals of the toolkit's own code: they
    // outlive the guard.
    heldMessages->append({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

// The teachers' tools are matched exactly, with their two dashes and no one-dash form, and each
// must be the first argument, followed only by its value if it takes one.
struct ToolOption
{
    const char *name;
    TeacherTool tool;
    bool takesValue;
};
const ToolOption toolOptions[] = {
    {"--record", TeacherTool::ShowRecord, false},
    {"--azzera-record", TeacherTool::ResetRecord, false},
    {"--registro", TeacherTool::OpenRegister, false},
    {"--esporta-registro", TeacherTool::ExportRegister, true},
    {"--cancella-alunno", TeacherTool::ErasePupil, true},
    {"--conferma-partita", TeacherTool::ConfirmGame, true},
    {"--annulla-partita", TeacherTool::StrikeGame, true},
};

// A game's number, as the register and its export give it.
bool isGameNumber(const char *text)
{
    const std::size_t length = std::strlen(text);
    // "42" and "000000001" pass; "", "4a", "-3" and the ten-digit "1234567890" fail, so a game
    // number stays below one billion.
    return length >= 1 && length <= 9 && std::strspn(text, "0123456789") == length;
}

const ToolOption *toolOption(const char *argument)
{
    for (const ToolOption &option : toolOptions) {
        if (!std::strcmp(argument, option.name))
            return &option;
    }
    return nullptr;
}

std::optional<int> handle(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // A tool option anywhere on the line ends the scan. For example "vortalmo -platform xcb
        // --record" gives i == 3 and is refused as not standing alone.
        if (const ToolOption *tool = toolOption(argument)) {
            // Telling "--registro"-style tools apart here: a valued tool given alone (argc 2) gets
            // the missing-value complaint instead of the standing-alone one below.
            if (tool->takesValue && argc == 2)
                return wrongArgument("manca il valore dell'opzione", argument);
            if (argc != (tool->takesValue ? 3 : 2) || i != 1)
                return wrongArgument("l'opzione va data da sola", argument);
            // An empty value, as an empty pair of quotes in the shell gives, is refused before it
            // can name a file, an account or a game.
            if (tool->takesValue && argv[2][0] == '\0')
                return wrongArgument("il valore dell'opzione è vuoto", argument);
            // Only the confirm and strike tools need a game number; a file or an account name is
            // taken as written.
            const bool aboutAGame = tool->tool == TeacherTool::ConfirmGame || tool->tool == TeacherTool::StrikeGame;
            if (aboutAGame && !isGameNumber(argv[2]))
                return wrongArgument("il numero della partita non è valido", argv[2]);
            // A well-formed tool request: nothing is returned, and teacherTool reads the same
            // arguments to pick the tool.
            return std::nullopt;
        }
        if (!std::strcmp(argument, "--help") || !std::strcmp(argument, "-h")) {
            std::fputs(help, stdout);
            return 0;
        }
        if (!std::strcmp(argument, "--version") || !std::strcmp(argument, "-v")) {
            std::fputs(version, stdout);
            return 0;
        }
        // A bare word and a lone "-" are both unexpected; everything else reaching here starts
        // with a dash and has a name.
        if (argument[0] != '-' || argument[1] == '\0')
            return wrongArgument("argomento inatteso", argument);
        // "--display" and "-display" both become "display"; "---display" becomes "-display" and is
        // refused as unknown.
        const char *name = argument + (argument[1] == '-' ? 2 : 1);
        const ToolkitOption *known = nullptr;
        for (const ToolkitOption &option : toolkitOptions) {
            if (!std::strcmp(name, option.name))
                known = &option;
        }
        if (!known)
            return wrongArgument("opzione sconosciuta", argument);
        // Steps over the option's value, so in "-display :0" the ":0" is never read as an
        // argument; running off the end means the value is missing.
        if (known->takesValue && ++i == argc)
            return wrongArgument("manca il valore dell'opzione", argument);
    }
    // Only toolkit options, or no arguments at all: the game may start.
    return std::nullopt;
}

// Rechecks only the shape, one tool first with its value if any; the empty-value and game-number
// checks are done only by handle.
ToolRequest teacherTool(int argc, char *argv[])
{
    const ToolOption *tool = argc >= 2 ? toolOption(argv[1]) : nullptr;
    if (!tool || argc != (tool->takesValue ? 3 : 2))
        return {};
    // The value points into argv, whose strings last until the program ends.
    return {tool->tool, tool->takesValue ? argv[2] : nullptr};
}

DisplayGuard::DisplayGuard()
{
    // Allocated before the handler goes in, because guardHandler appends to it from its very first
    // message.
    heldMessages = new QList<HeldMessage>;
    previousHandler = qInstallMessageHandler(guardHandler);
}

DisplayGuard::~DisplayGuard()
{
    // A guard left without a call to release still restores the handler and replays what it held;
    // the active flag makes a second release do nothing.
    release();
}

void DisplayGuard::release()
{
    if (!active)
        return;
    active = false;
    // The previous handler goes back first, so the replayed messages reach it rather than
    // guardHandler and the list being walked.
    qInstallMessageHandler(previousHandler);
    // as_const keeps the implicitly shared list from detaching during the loop; messages are
    // replayed in the order they arrived.
    for (const HeldMessage &message : std::as_const(*heldMessages)) {
        // A context is rebuilt from the held pointers, which the comment in guardHandler says
        // outlive the guard.
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
    delete heldMessages;
    heldMessages = nullptr;
}

} // namespace CommandLine
