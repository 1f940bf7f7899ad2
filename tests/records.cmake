# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The record files on disk: the POSIX adapter's tests, and the saver that
# the tests run in many processes at once against one directory.
# Included from tests/CMakeLists.txt.

add_executable(recordsaver ${CMAKE_CURRENT_LIST_DIR}/recordsaver.cpp)
target_include_directories(recordsaver PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../ui)
target_link_libraries(recordsaver PRIVATE vortalmo_ui vortalmo_engine Qt6::Core)

add_executable(tst_recordfiles ${CMAKE_CURRENT_LIST_DIR}/tst_recordfiles.cpp)
target_include_directories(tst_recordfiles PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../ui)
target_link_libraries(tst_recordfiles PRIVATE vortalmo_ui vortalmo_engine Qt6::Test)
target_compile_definitions(tst_recordfiles PRIVATE RECORDSAVER="$<TARGET_FILE:recordsaver>")
add_dependencies(tst_recordfiles recordsaver)

add_test(NAME tst_recordfiles COMMAND tst_recordfiles)
set_tests_properties(tst_recordfiles PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 180)
