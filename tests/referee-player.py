#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
"""Speaks the record service's protocol as a game would, over its socket.

    referee-player.py SOCKET leggi          prints "<score>|<holder>"
    referee-player.py SOCKET gioca N NAME   answers N questions right, each
                                            more than 700 ms after it was
                                            asked, then stores; prints the
                                            service's last reply
    referee-player.py SOCKET azzera         prints the reply to a reset
    referee-player.py SOCKET storia         prints the history

Replies are printed as one line, fields joined by "|". Any reply the
protocol does not allow there ends it with status 1.
"""
import socket
import sys
import time


class Session:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(20)
        self.sock.connect(path)
        self.stream = self.sock.makefile("rb")

    def send(self, data):
        self.sock.sendall(data)

    def line(self):
        text = self.stream.readline()
        if not text.endswith(b"\n"):
            raise SystemExit(f"referee-player: the service closed the connection: {text!r}")
        return text[:-1].decode("cp1252")

    def exact(self, count):
        data = self.stream.read(count)
        if len(data) != count:
            raise SystemExit("referee-player: the service sent less than it announced")
        return data.decode("cp1252")

    def error_or(self, reply):
        """Reads the two lines after ERRORE, else returns the reply as it is."""
        if reply == "ERRORE":
            return "|".join(["ERRORE", self.line(), self.line()])
        return reply


def expect(reply, *words):
    if reply.replace("|", " ").split(" ")[0] not in words:
        raise SystemExit(f"referee-player: unexpected reply {reply!r}, expected {' or '.join(words)}")
    return reply


def read_record(session):
    session.send(b"LEGGI\n")
    head = expect(session.error_or(session.line()), "RECORD").split(" ")
    score = session.exact(int(head[1])).rstrip("\r\n")
    holder = session.exact(int(head[2])).rstrip("\r\n")
    return f"{score}|{holder}"


def play(session, right, name):
    read_record(session)
    session.send(b"INIZIA\n")
    expect(session.line(), "VIA")
    for _ in range(right):
        session.send(b"DOMANDA\n")
        question = expect(session.error_or(session.line()), "DOMANDA").split(" ")
        base, exponent = int(question[1]), int(question[2])
        # A pupil reads and types: no answer is counted sooner than 700 ms.
        time.sleep(0.8)
        session.send(f"RISPOSTA {base ** exponent}\n".encode())
        expect(session.error_or(session.line()), "ESATTO")
    typed = name.encode("cp1252")
    session.send(b"REGISTRA %d\n" % len(typed) + typed)
    return expect(session.error_or(session.line()), "SALVATO", "NON", "ERRORE")


def main(argv):
    session = Session(argv[1])
    command = argv[2]
    if command == "leggi":
        print(read_record(session))
    elif command == "gioca":
        print(play(session, int(argv[3]), argv[4]))
    elif command == "azzera":
        session.send(b"AZZERA\n")
        print(expect(session.error_or(session.line()), "AZZERATO", "ERRORE"))
    elif command == "storia":
        session.send(b"STORIA\n")
        head = expect(session.error_or(session.line()), "STORIA").split(" ")
        sys.stdout.write(session.exact(int(head[1])))
    else:
        raise SystemExit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
