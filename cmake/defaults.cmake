# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# What every build of the game shares: the main build, bench/ and fuzz/.
# Included right after project().

include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    # The build type the game ships with.
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# The record is shared by everybody who plays on the machine, so it lives in
# one machine-wide directory chosen when the program is built.
set(VORTALMO_RECORD_DIR "/var/games/vortalmo" CACHE PATH
    "Machine-wide directory of the record files")
if(NOT IS_ABSOLUTE "${VORTALMO_RECORD_DIR}")
    message(FATAL_ERROR "VORTALMO_RECORD_DIR must be an absolute path")
endif()
string(LENGTH "${VORTALMO_RECORD_DIR}" _record_dir_length)
if(_record_dir_length GREATER 126)
    message(FATAL_ERROR "VORTALMO_RECORD_DIR must be shorter than 127 characters")
endif()

# The teacher's register: an SQLite database the machine's referee alone
# writes, on the machine's own disk (never beside a record shared over NFS),
# and the settings file that says how long it keeps a game.
set(VORTALMO_REGISTER_DIR "/var/lib/vortalmo" CACHE PATH
    "Where the machine's referee keeps the teacher's register")
set(VORTALMO_CONFIG_DIR "/etc/vortalmo" CACHE PATH
    "Where the administrator's settings for Vortalmo lie")
if(NOT IS_ABSOLUTE "${VORTALMO_CONFIG_DIR}")
    message(FATAL_ERROR "VORTALMO_CONFIG_DIR must be an absolute path")
endif()
# systemd makes the register's directory, with its owner and mode, below
# /var/lib (StateDirectory=).
if(NOT VORTALMO_REGISTER_DIR MATCHES "^/var/lib/([^/].*[^/]|[^/])$")
    message(FATAL_ERROR "VORTALMO_REGISTER_DIR must be a directory below /var/lib")
endif()
set(VORTALMO_REGISTER_STATE "${CMAKE_MATCH_1}")

# The record service. The programs and the systemd units are made from these
# same settings, so the game connects where systemd listens.
# The referee sits where the game finds it, relative to the game's own
# program: ../lib/games/vortalmo, in the build tree as once installed.
set(VORTALMO_REFEREE_SUBDIR "lib/games/vortalmo" CACHE INTERNAL
    "Where the referee lies, below the prefix and below the build tree")
# The machine's referee listens here; only the installed game connects.
set(VORTALMO_REFEREE_SOCKET "/run/vortalmo/referee.socket" CACHE STRING
    "The socket of the machine's record referee")
if(NOT VORTALMO_REFEREE_SOCKET MATCHES "^/")
    message(FATAL_ERROR "VORTALMO_REFEREE_SOCKET must be an absolute path")
endif()
# systemd looks for the units in /lib/systemd/system on Debian 12.
set(VORTALMO_SYSTEMD_UNITDIR "/lib/systemd/system" CACHE PATH "Where the systemd units are installed")
