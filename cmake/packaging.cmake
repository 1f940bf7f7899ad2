# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# Installation and the Debian package. Included at the end of the top-level
# CMakeLists.txt, after every target and install rule is known.
#
#   cmake --install build [--prefix DIR]     installs the program, its menu
#                                            entry, its icons and the record
#                                            directory
#   cd build && cpack -G DEB                 makes vortalmo_<version>_<arch>.deb

include_guard(GLOBAL)
include(GNUInstallDirs)

set(_vortalmo_packaging_dir "${CMAKE_CURRENT_LIST_DIR}")

# --- Menu entry and software-centre data -------------------------------------

install(FILES "${_vortalmo_packaging_dir}/../desktop/vortalmo.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_vortalmo_packaging_dir}/../desktop/it.vortalmo.Vortalmo.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# --- Manual pages, copyright and changelog -------------------------------------
#
# The pages name the record directory chosen for this build. They, and the
# changelog, are installed compressed with gzip -9n, as Debian wants them:
# no name and no time stamp in the header, so two builds give the same bytes.

find_program(VORTALMO_GZIP gzip REQUIRED)
set(_vortalmo_doc_stage "${CMAKE_CURRENT_BINARY_DIR}/doc-stage")
set(_vortalmo_compressed)
foreach(_page "vortalmo.6" "it/vortalmo.6")
    configure_file("${_vortalmo_packaging_dir}/../man/${_page}.in" "${_vortalmo_doc_stage}/man/${_page}" @ONLY)
    list(APPEND _vortalmo_compressed "man/${_page}")
endforeach()
configure_file("${_vortalmo_packaging_dir}/../doc/changelog" "${_vortalmo_doc_stage}/changelog" COPYONLY)
list(APPEND _vortalmo_compressed "changelog")
set(_vortalmo_compressed_outputs)
foreach(_file IN LISTS _vortalmo_compressed)
    add_custom_command(
        OUTPUT "${_vortalmo_doc_stage}/${_file}.gz"
        COMMAND "${VORTALMO_GZIP}" -9nc "${_vortalmo_doc_stage}/${_file}" > "${_vortalmo_doc_stage}/${_file}.gz"
        DEPENDS "${_vortalmo_doc_stage}/${_file}"
        VERBATIM)
    list(APPEND _vortalmo_compressed_outputs "${_vortalmo_doc_stage}/${_file}.gz")
endforeach()
add_custom_target(vortalmo_docs ALL DEPENDS ${_vortalmo_compressed_outputs})

install(FILES "${_vortalmo_doc_stage}/man/vortalmo.6.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${_vortalmo_doc_stage}/man/it/vortalmo.6.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/it/man6")
install(FILES "${_vortalmo_packaging_dir}/../doc/copyright"
              "${_vortalmo_doc_stage}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vortalmo")

# --- Stripping -----------------------------------------------------------------
#
# A stripped install (cpack, cmake --install --strip) also drops the sections
# Debian's own tools drop: the compiler's version notes (.comment, .note).
# Runs after the program's own install rule, which is declared earlier.

# The record keeper, installed here so that the same step strips it; its
# owner and mode are set below.
install(TARGETS vortalmo-keeper RUNTIME DESTINATION "${VORTALMO_KEEPER_SUBDIR}")

find_program(VORTALMO_OBJCOPY NAMES "${CMAKE_OBJCOPY}" objcopy)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(_program \"\${CMAKE_INSTALL_PREFIX}/${VORTALMO_INSTALL_GAMESDIR}/vortalmo\"
                         \"\${CMAKE_INSTALL_PREFIX}/${VORTALMO_KEEPER_SUBDIR}/vortalmo-keeper\")
            execute_process(COMMAND \"${VORTALMO_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${_program}\" RESULT_VARIABLE _status)
            if(NOT _status EQUAL 0)
                message(FATAL_ERROR \"objcopy failed on \${_program}\")
            endif()
        endforeach()
    endif()
")

# --- The record keeper and the record directory --------------------------
#
# Debian's way for shared score files: only the group "games" may read or
# write them, and only the small record keeper runs with that group
# (setgid). The game itself is an ordinary program that runs the keeper.
#   keeper     <prefix>/lib/games/vortalmo/vortalmo-keeper   2755 root:games
#   directory  VORTALMO_RECORD_DIR                            2770 root:games
#   files      dasmino.txt, ndasmino.txt, dasmino.lock        0660 group games
# A pupil can neither read, write, delete nor lock anything there by hand.
#
# The directory is a fixed path compiled into the game and the keeper, not a
# part of the prefix. The files in it are made at run time and belong to no
# package: removing the package leaves the directory and the record alone.
#
# A package cannot carry a group in its files, so the package's postinst
# sets the owners and modes; `cmake --install` run by root does the same
# through vortalmo-permissions.sh. Both respect a dpkg-statoverride the
# administrator has set, and an upgrade from the old layout (a directory
# open to everybody, files owned by the pupils) keeps the record.

# The same steps for `cmake --install` (paths as arguments) and for the
# package's postinst (paths fixed).
set(PERMISSIONS_KEEPER [["$1"]])
set(PERMISSIONS_RECORDS [["$2"]])
configure_file("${_vortalmo_packaging_dir}/record-permissions.sh.in"
               "${CMAKE_CURRENT_BINARY_DIR}/vortalmo-permissions.sh" @ONLY)
set(PERMISSIONS_KEEPER "/usr/${VORTALMO_KEEPER_SUBDIR}/vortalmo-keeper")
set(PERMISSIONS_RECORDS "${VORTALMO_RECORD_DIR}")
configure_file("${_vortalmo_packaging_dir}/record-permissions.sh.in"
               "${CMAKE_CURRENT_BINARY_DIR}/debian/record-permissions.sh" @ONLY)
file(READ "${CMAKE_CURRENT_BINARY_DIR}/debian/record-permissions.sh" _vortalmo_permissions)

# Root installing for real (no DESTDIR) sets owners and modes at once; a
# staged install (DESTDIR, the package) leaves them to the postinst.
install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
        execute_process(COMMAND id -u OUTPUT_VARIABLE _uid OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(_uid STREQUAL \"0\")
            execute_process(COMMAND sh -e \"${CMAKE_CURRENT_BINARY_DIR}/vortalmo-permissions.sh\"
                \"\${CMAKE_INSTALL_PREFIX}/${VORTALMO_KEEPER_SUBDIR}/vortalmo-keeper\" \"${VORTALMO_RECORD_DIR}\"
                COMMAND_ERROR_IS_FATAL ANY)
        else()
            message(STATUS \"Not root: run vortalmo-permissions.sh as root to protect the record\")
        endif()
    endif()
")

# --- Debian package ----------------------------------------------------------

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vortalmo")
set(CPACK_PACKAGE_VENDOR "Gli autori di Vortalmo")
set(CPACK_PACKAGE_CONTACT "Gli autori di Vortalmo <autori@vortalmo.it>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "quiz sulle potenze dei numeri relativi / quiz on powers of signed numbers")
set(CPACK_PACKAGE_DESCRIPTION
"Vortalmo propone per quindici minuti una potenza dopo l'altra di un numero
relativo: l'alunno scrive il risultato e il programma conta le risposte
esatte e quelle sbagliate. Il record migliore, con il nome di chi lo detiene,
resta sul computer ed e' lo stesso per tutti gli utenti.
.
Vortalmo asks, for fifteen minutes, one power of a signed number after
another: the pupil types the result and the program counts the right and the
wrong answers. The best score and its holder's name are kept on the machine,
shared by all its users.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME "vortalmo")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vortalmo.it")
# The libraries come from dpkg-shlibdeps; the fonts are what the window's
# labels are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# postinst gives the keeper its group and closes the record directory to
# everybody else on every configuration. There is deliberately no postrm:
# the record outlives the package.
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/debian/postinst" @ONLY CONTENT [=[
#!/bin/sh
set -e

if [ "$1" = "configure" ]; then
@_vortalmo_permissions@
fi

exit 0
]=])
file(CHMOD "${CMAKE_CURRENT_BINARY_DIR}/debian/postinst" FILE_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_BINARY_DIR}/debian/postinst")

include(CPack)
