# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The distribution's own build flags, as dpkg-buildflags gives them with all
# hardening on: a stack protector, fortified libc calls, read-only relocations
# bound at start, and file names relative to the source tree. The Debian
# package is made from this build, so the program in it is hardened as the
# distribution's own programs are. Included before any target is defined.
#
#   cmake -DVORTALMO_DISTRIBUTION_FLAGS=OFF ...   builds with CMake's flags only

include_guard(GLOBAL)

option(VORTALMO_DISTRIBUTION_FLAGS "Build with the flags of dpkg-buildflags (hardening)" ON)

# The sanitizers bring their own instrumentation; fortified calls would only
# hide what they report.
if(VORTALMO_DISTRIBUTION_FLAGS AND NOT VORTALMO_SANITIZE)
    find_program(VORTALMO_DPKG_BUILDFLAGS dpkg-buildflags)
    if(VORTALMO_DPKG_BUILDFLAGS)
        set(_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
        if(_maint_options STREQUAL "")
            set(_maint_options "hardening=+all")
        endif()
        foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=${_maint_options}"
                        "${VORTALMO_DPKG_BUILDFLAGS}" --get ${_kind}
                WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                OUTPUT_VARIABLE _dpkg_${_kind}
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _status)
            if(NOT _status EQUAL 0)
                message(FATAL_ERROR "dpkg-buildflags --get ${_kind} failed")
            endif()
        endforeach()
        # Before the build type's own flags, as a Debian build passes them.
        string(PREPEND CMAKE_CXX_FLAGS "${_dpkg_CPPFLAGS} ${_dpkg_CXXFLAGS} ")
        string(PREPEND CMAKE_EXE_LINKER_FLAGS "${_dpkg_LDFLAGS} ")
        string(PREPEND CMAKE_SHARED_LINKER_FLAGS "${_dpkg_LDFLAGS} ")
        message(STATUS "Distribution flags: ${_dpkg_CPPFLAGS} ${_dpkg_CXXFLAGS} | ${_dpkg_LDFLAGS}")
    else()
        message(STATUS "dpkg-buildflags not found: building without the distribution's flags")
    endif()
endif()
