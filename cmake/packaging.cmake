# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# What `cmake --install` puts in place besides the programs: the menu entry,
# the software-centre data and the manual pages. Included at the end of the
# top-level CMakeLists.txt.
#
#   cmake --install build [--prefix DIR]
#
# The Debian package (debian/, `dpkg-buildpackage -us -uc -b`) is made from
# exactly this install; it adds what only a package can do: the record
# directory with its group, the teachers' group, compression, stripping,
# the copyright and the changelog.

include_guard(GLOBAL)
include(GNUInstallDirs)

set(_vortalmo_packaging_dir "${CMAKE_CURRENT_LIST_DIR}")

install(FILES "${_vortalmo_packaging_dir}/../desktop/vortalmo.desktop"
              "${_vortalmo_packaging_dir}/../desktop/vortalmo-registro.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_vortalmo_packaging_dir}/../desktop/it.vortalmo.Vortalmo.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The pages name the record directory chosen for this build and the
# version. They are installed as they are: the package compresses them
# (gzip -9n, no name and no time stamp, so two builds give the same bytes).
foreach(_page "vortalmo.6" "it/vortalmo.6")
    configure_file("${_vortalmo_packaging_dir}/../man/${_page}.in"
                   "${CMAKE_CURRENT_BINARY_DIR}/man/${_page}" @ONLY)
endforeach()
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/man/vortalmo.6"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/man/it/vortalmo.6"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/it/man6")

# How long the register keeps a game: the administrator's file (a conffile
# in the package).
install(FILES "${_vortalmo_packaging_dir}/../config/registro.conf"
        DESTINATION "${VORTALMO_CONFIG_DIR}")

# The record service and its systemd units (referee/). debhelper enables and
# starts the units it finds in <package>/lib/systemd/system, where systemd
# looks for them on Debian 12: VORTALMO_SYSTEMD_UNITDIR is an absolute path.
if(TARGET vortalmo-referee)
    install(TARGETS vortalmo-referee RUNTIME DESTINATION "${VORTALMO_REFEREE_SUBDIR}")
    install(FILES "${CMAKE_BINARY_DIR}/referee/vortalmo-referee.socket"
                  "${CMAKE_BINARY_DIR}/referee/vortalmo-referee.service"
            DESTINATION "${VORTALMO_SYSTEMD_UNITDIR}")
endif()
