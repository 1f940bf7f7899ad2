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

# The record referee and its systemd units, installed here so that the same
# step strips it.
install(TARGETS vortalmo-referee RUNTIME DESTINATION "${VORTALMO_REFEREE_SUBDIR}")
install(FILES "${CMAKE_BINARY_DIR}/records/vortalmo-referee.socket"
              "${CMAKE_BINARY_DIR}/records/vortalmo-referee@.service"
        DESTINATION "${VORTALMO_SYSTEMD_UNITDIR}")

find_program(VORTALMO_OBJCOPY NAMES "${CMAKE_OBJCOPY}" objcopy)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(_program \"\${CMAKE_INSTALL_PREFIX}/${VORTALMO_INSTALL_GAMESDIR}/vortalmo\"
                         \"\${CMAKE_INSTALL_PREFIX}/${VORTALMO_REFEREE_SUBDIR}/vortalmo-referee\")
            execute_process(COMMAND \"${VORTALMO_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${_program}\" RESULT_VARIABLE _status)
            if(NOT _status EQUAL 0)
                message(FATAL_ERROR \"objcopy failed on \${_program}\")
            endif()
        endforeach()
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

include(CPack)
