#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Reads the game's window through the accessibility bus, as a screen reader
# does, and prints what it finds, one object a line: "role|name|description".
#   atspi.py focused        the object that has the keyboard
#   atspi.py labels         every object on the window's surface
#   atspi.py notification   the notification, if it is showing
#   atspi.py typed          the text in the object that has the keyboard
import sys

import pyatspi


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.startswith('vortalmo'):
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def line(node):
    return '%s|%s|%s' % (node.getRoleName(), node.name, node.description)


def main():
    app = application()
    if app is None:
        sys.exit('no game on the accessibility bus')
    what = sys.argv[1]
    for node in walk(app):
        state = node.getState()
        if what == 'focused' and state.contains(pyatspi.STATE_FOCUSED):
            print(line(node))
        elif what == 'typed' and state.contains(pyatspi.STATE_FOCUSED):
            text = node.queryText()
            print(text.getText(0, text.characterCount))
        elif what == 'notification' and node.getRole() == pyatspi.ROLE_NOTIFICATION \
                and state.contains(pyatspi.STATE_SHOWING):
            print(line(node))
        elif what == 'labels' and node.parent is not None and node.parent.getRole() == pyatspi.ROLE_FILLER \
                and node.parent.parent is not None and node.parent.parent.getRole() == pyatspi.ROLE_FRAME:
            print(line(node))


main()
