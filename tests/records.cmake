# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The record files on disk through the keeper, and the saver that the tests
# run in many processes at once against one directory.
# Included from tests/CMakeLists.txt.

add_executable(recordsaver ${CMAKE_CURRENT_LIST_DIR}/recordsaver.cpp)
target_include_directories(recordsaver PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(recordsaver PRIVATE vortalmo_records vortalmo_engine Qt6::Core)

add_executable(tst_recordfiles ${CMAKE_CURRENT_LIST_DIR}/tst_recordfiles.cpp)
target_include_directories(tst_recordfiles PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tst_recordfiles PRIVATE vortalmo_records vortalmo_engine Qt6::Test)
target_compile_definitions(tst_recordfiles PRIVATE
    RECORDSAVER="$<TARGET_FILE:recordsaver>" KEEPER="$<TARGET_FILE:vortalmo-keeper>")
add_dependencies(tst_recordfiles recordsaver vortalmo-keeper)

add_test(NAME tst_recordfiles COMMAND tst_recordfiles)
set_tests_properties(tst_recordfiles PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 300)

# The keeper installed setgid "games" as on a lab machine, played by two
# ordinary users: needs root to make them, and skips otherwise.
set(VORTALMO_TEST_PREFIX /var/tmp/vortalmo-prova)
vortalmo_add_keeper(vortalmo-keeper-prova "${VORTALMO_TEST_PREFIX}/records")
add_test(NAME privileges COMMAND ${CMAKE_CURRENT_LIST_DIR}/privileges.sh
    ${VORTALMO_TEST_PREFIX} $<TARGET_FILE:vortalmo-keeper-prova> $<TARGET_FILE:recordsaver>
    ${CMAKE_BINARY_DIR}/vortalmo-permissions.sh)
set_tests_properties(privileges PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
