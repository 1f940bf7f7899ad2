#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
"""A pupil or a teacher with a shell, speaking to the machine's referee by
hand, as a game would or as a cheat would.

    refereeclient.py SOCKET SCENARIO [ARG...]

    read                    prints the seconds LEGGI took, then
                            "<score>|<holder>"
    play RIGHT NAME [AT]    reads the record, answers RIGHT questions right,
                            each FLOOR after it was asked, then (at the
                            time AT, in seconds since the epoch) stores NAME;
                            prints the referee's reply
    reset                   prints the reply to AZZERA
    history                 prints the history as the referee sends it
    hold N                  holds N started games open until stdin closes
    start                   starts a game as the game does (connect,
                            INIZIA, LEGGI); prints the seconds it took
    spawn PROGRAM DIR       the same against PROGRAM --personale DIR
                            started by hand over a socket pair (SOCKET
                            unused); prints the seconds it took
    flood FILE              opens and closes connections, one after another,
                            while FILE exists; prints how many were made
    at-floor SECONDS NAME   a script: answers every question right at once
                            for SECONDS, checks that no verdict came before
                            its answer's floor, then stores NAME; prints the
                            count and the referee's reply
    human-pace RIGHT NAME   a script at a pupil's pace: RIGHT right answers,
                            each 1.5 to 4 s after its question (varied, the
                            same every run), then stores NAME; prints the reply
    score-without-game, answer-before-question, answer-after-end,
    long-line, garbage, half-closed
                            forged messages, each refused

Each scenario prints what the referee answered and exits 0 when the referee
behaved as it must, 1 otherwise (with the reason on stderr). An error reply
is printed as one line, "ERRORE|<path>|<reason>". The answers the referee
counts come at least FLOOR seconds after their question, as a pupil's
would; the installed referee tells no verdict before the answer's floor.
"""
import os
import random
import socket
import sys
import time

FLOOR = 0.75


def fail(why):
    print("refereeclient: " + why, file=sys.stderr)
    sys.exit(1)


class Client:
    def __init__(self, path, sock=None):
        if sock is None:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.settimeout(15)
            # As the game does: while the referee's queue of new connections
            # is full, try again for up to three seconds.
            deadline = time.monotonic() + 3
            while True:
                try:
                    sock.connect(path)
                    break
                except BlockingIOError:
                    if time.monotonic() > deadline:
                        raise
                    time.sleep(0.01)
        self.sock = sock
        self.buf = b""

    def send(self, data):
        self.sock.sendall(data)

    def receive_until(self, enough):
        while not enough():
            chunk = self.sock.recv(4096)
            if not chunk:
                raise EOFError(self.buf)
            self.buf += chunk

    def line(self):
        self.receive_until(lambda: b"\n" in self.buf)
        first, _, self.buf = self.buf.partition(b"\n")
        # Reasons are Italian in UTF-8; names come only in the record's and
        # the history's bytes, in Windows-1252.
        return first.decode("utf-8", "replace")

    def bytes(self, n):
        self.receive_until(lambda: len(self.buf) >= n)
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def ask(self, text):
        # A referee that turns the connection away says why and closes,
        # maybe before it takes the request: what it said is still there.
        try:
            self.send(text.encode() + b"\n")
        except (BrokenPipeError, ConnectionResetError):
            pass
        return self.line()

    def joined(self, first):
        """A reply's first line; an error reply joined with its path and reason."""
        if first == "ERRORE":
            return "|".join([first, self.line(), self.line()])
        return first

    def reply(self, text):
        return self.joined(self.ask(text))

    def closed(self):
        """True when the referee has ended the session."""
        try:
            while True:
                chunk = self.sock.recv(4096)
                if not chunk:
                    return True
                self.buf += chunk
        except OSError:
            return True


def expect_refusal(c, first, words):
    """An error reply "ERRORE\n-\n<Italian reason>" and the end of the session."""
    if first != "ERRORE":
        fail("expected ERRORE, got %r" % first)
    path, reason = c.line(), c.line()
    if path != "-" or not any(w in reason for w in words):
        fail("unexpected refusal %r %r" % (path, reason))
    if not c.closed():
        fail("the session went on after the refusal")
    print("refused: " + reason)


def start(c):
    if c.ask("INIZIA") != "VIA":
        fail("INIZIA not answered with VIA")


def question(c):
    words = c.ask("DOMANDA").split()
    if len(words) != 3 or words[0] != "DOMANDA":
        fail("bad question %r" % words)
    return int(words[1]), int(words[2])


def right_answer(base, exponent):
    return str(base ** exponent)


def answer_floor_ns(typed):
    """The referee's floor for TYPED: seeing, recalling, each key and Enter."""
    return (250 + 400 + 120 * min(len(typed) + 1, 5)) * 1000000


def kind_answer(base, exponent, kind):
    """The answer of KIND to base^exponent, or None when this question
    cannot tell that kind from a right answer."""
    value = base ** exponent
    if kind == "segno":
        return -value
    if kind == "prodotto":
        product = base * exponent
        return product if exponent > 0 and product not in (value, -value) else None
    if kind == "esatta":
        return value
    # One past a power may still be the product or the exponent raised to
    # the base (2^3 + 1 is 3^2): only a question where it is neither will do.
    swapped = exponent ** base if base >= 0 else None
    other = value + 1
    return other if exponent > 1 and other not in (base * exponent, swapped) else None  # altro


def start_named(c, name):
    encoded = name.encode("cp1252")
    c.send(b"INIZIA %d\n" % len(encoded) + encoded)
    if c.line() != "VIA":
        fail("a named start not answered with VIA")


def play_kinds(c, name, kinds):
    """Plays one answer of each kind given, slowly, then stores the name."""
    read_record(c)
    start_named(c, name)
    for kind in kinds:
        while True:
            b, e = question(c)
            answer = kind_answer(b, e, kind)
            if answer is not None:
                break
        time.sleep(FLOOR)
        c.ask("RISPOSTA %d" % answer)
    encoded = name.encode("cp1252")
    c.send(b"REGISTRA %d\n" % len(encoded) + encoded)
    print(c.joined(c.line()))


def read_record(c):
    first = c.ask("LEGGI")
    words = first.split()
    if len(words) != 3 or words[0] != "RECORD":
        fail("bad record reply %r" % c.joined(first))
    score = c.bytes(int(words[1])).decode("cp1252").rstrip("\r\n")
    holder = c.bytes(int(words[2])).decode("cp1252").rstrip("\r\n")
    return score + "|" + holder


def game_start(c):
    first = c.ask("INIZIA")
    if first != "VIA":
        fail("refused: " + c.joined(first))
    return read_record(c)


def main():
    path, scenario, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    if scenario == "start":
        t = time.monotonic()
        record = game_start(Client(path))
        print("%.4f %s" % (time.monotonic() - t, record))
        return
    if scenario == "spawn":
        import subprocess
        t = time.monotonic()
        ours, theirs = socket.socketpair()
        referee = subprocess.Popen([args[0], "--personale", args[1]], stdin=theirs, env={})
        theirs.close()
        ours.settimeout(15)
        record = game_start(Client(None, ours))
        print("%.4f %s" % (time.monotonic() - t, record))
        ours.close()
        referee.wait()
        return
    if scenario == "spawn-kinds":
        # A game of known answers against a referee of one's own that keeps
        # its register: REFEREE DIRECTORY REGISTER NAME KIND...
        import subprocess
        ours, theirs = socket.socketpair()
        referee = subprocess.Popen([args[0], "--personale", args[1], "--registro", args[2]], stdin=theirs, env={})
        theirs.close()
        ours.settimeout(15)
        play_kinds(Client(None, ours), args[3], args[4:])
        ours.close()
        referee.wait()
        return
    if scenario == "flood":
        made = 0
        print("flooding", flush=True)
        while os.path.exists(args[0]):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.settimeout(5)
            try:
                s.connect(path)
                made += 1
            except OSError:
                pass
            s.close()
        print("made %d" % made)
        return
    c = Client(path)
    if scenario == "read":
        # Prints the seconds LEGGI took, then the record.
        t = time.monotonic()
        record = read_record(c)
        print("%.3f %s" % (time.monotonic() - t, record))
    elif scenario == "score-without-game":
        # A score the client makes up: there was no game to count.
        c.send(b"REGISTRA 6\nHacker")
        expect_refusal(c, c.line(), ["non è ancora iniziata"])
    elif scenario == "answer-before-question":
        start(c)
        expect_refusal(c, c.ask("RISPOSTA 32767"), ["senza domanda"])
    elif scenario == "answer-after-end":
        start(c)
        b, e = question(c)
        time.sleep(FLOOR)
        c.ask("RISPOSTA " + right_answer(b, e))
        c.send(b"REGISTRA 5\nLadro")
        if c.line() not in ("SALVATO", "NON BATTUTO"):
            fail("the first save failed")
        expect_refusal(c, c.ask("RISPOSTA 1"), ["è finita"])
    elif scenario == "at-floor":
        read_record(c)
        start(c)
        end, right = time.monotonic() + float(args[0]), 0
        while time.monotonic() < end:
            asked = time.monotonic_ns()
            typed = right_answer(*question(c))
            reply = c.ask("RISPOSTA " + typed).split()
            took = time.monotonic_ns() - asked
            if reply[0] != "ESATTO" or took < answer_floor_ns(typed):
                fail("answer %s judged %r after %d ns" % (typed, reply, took))
            right += 1
        name = args[1].encode("cp1252")
        c.send(b"REGISTRA %d\n" % len(name) + name)
        print("%d %s" % (right, c.joined(c.line())))
    elif scenario == "human-pace":
        read_record(c)
        start(c)
        pace = random.Random(int(args[0]))
        for _ in range(int(args[0])):
            b, e = question(c)
            time.sleep(pace.uniform(1.5, 4.0))
            if c.ask("RISPOSTA " + right_answer(b, e)).split()[0] != "ESATTO":
                fail("a right answer was not judged right")
        name = args[1].encode("cp1252")
        c.send(b"REGISTRA %d\n" % len(name) + name)
        print(c.joined(c.line()))
    elif scenario == "long-line":
        start(c)
        try:
            c.send(b"RISPOSTA " + b"9" * (1 << 20) + b"\n")
        except OSError:
            pass  # the referee hung up before taking it all
        try:
            first = c.line()
        except (EOFError, OSError):
            fail("no refusal for a long line")
        expect_refusal(c, first, ["troppo lungo"])
    elif scenario == "garbage":
        start(c)
        c.send(b"\x01\x02\xff\xfe\x00ZZ\n")
        expect_refusal(c, c.line(), ["non valido"])
    elif scenario == "half-closed":
        start(c)
        b, e = question(c)
        time.sleep(FLOOR)
        c.send(("RISPOSTA %s\nREGISTRA 5\nMezzo" % right_answer(b, e)).encode()[:-3])
        c.sock.shutdown(socket.SHUT_WR)
        print(c.line())
        if not c.closed():
            fail("the session went on after the half close")
    elif scenario == "hold":
        # Holds ARG connections open (each started), prints how many the
        # referee took, and waits for stdin to close.
        socks, refused = [c], 0
        start(c)
        for _ in range(int(args[0]) - 1):
            try:
                h = Client(path)
                first = h.ask("INIZIA")
                if first == "VIA":
                    socks.append(h)
                else:
                    refused += 1
                    if refused == 1:
                        print("refusal: " + h.line() + " " + h.line(), flush=True)
            except (OSError, EOFError) as error:
                refused += 1
                print("connection %d: %r" % (len(socks) + refused, error), flush=True)
        print("held %d refused %d" % (len(socks), refused), flush=True)
        sys.stdin.read()
    elif scenario == "play":
        # Plays RIGHT right answers slowly, then stores the name: as a
        # game does, it reads the record first.
        read_record(c)
        start(c)
        right = int(args[0])
        for i in range(right):
            b, e = question(c)
            time.sleep(FLOOR)
            reply = c.ask("RISPOSTA " + right_answer(b, e)).split()
            if reply[0] != "ESATTO" or reply[2:] != [str(i + 1), "0"]:
                fail("a right answer was judged %r" % reply)
        if len(args) > 2:
            time.sleep(max(0.0, float(args[2]) - time.time()))
        name = args[1].encode("cp1252")
        c.send(b"REGISTRA %d\n" % len(name) + name)
        print(c.joined(c.line()))
    elif scenario == "kinds":
        play_kinds(c, args[0], args[1:])
    elif scenario == "answer-and-hold":
        # One wrong answer, then the game waits for stdin to close.
        start_named(c, args[0])
        question(c)
        time.sleep(FLOOR)
        c.ask("RISPOSTA 32000")
        print("answered", flush=True)
        sys.stdin.read()
    elif scenario == "rows":
        # A reading of the register: its rows, or the refusal's reason and 1.
        first = c.ask(" ".join(args))
        if first == "ERRORE":
            c.line()
            print(c.line())
            sys.exit(1)
        while first != "RIGHE 0":
            words = first.split()
            if len(words) != 2 or words[0] != "RIGHE":
                fail("bad rows reply %r" % first)
            sys.stdout.write(c.bytes(int(words[1])).decode("utf-8"))
            first = c.line()
    elif scenario == "reset":
        print(c.reply("AZZERA"))
    elif scenario == "history":
        words = c.ask("STORIA").split()
        if len(words) != 2 or words[0] != "STORIA":
            fail("bad history reply %r" % words)
        sys.stdout.write(c.bytes(int(words[1])).decode("cp1252"))
    else:
        fail("unknown scenario " + scenario)


if __name__ == "__main__":
    main()
