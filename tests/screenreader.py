#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Starts the Orca screen reader on this D-Bus session only, without braille,
# writing what it says to a log ("SPEECH OUTPUT: '...'").
#   screenreader.py LOG PREFERENCES_DIR
# Orca's own launcher refuses to start while any other Orca of this user runs
# anywhere on the machine, and with --replace it would stop that one: this
# starts Orca's main loop directly, under the name python3.
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], 'w', buffering=1)  # line by line: the test reads it live

from orca import orca  # noqa: E402 (after the log is set up)

manager = orca.getSettingsManager()
# No key is ever taken for the second of a double press, however close
# together a busy machine hands Orca two presses of it.
manager.activate(sys.argv[2], {'enableBraille': False, 'enableBrailleMonitor': False, 'doubleClickTimeout': -1})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
