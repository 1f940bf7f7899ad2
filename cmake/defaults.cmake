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
