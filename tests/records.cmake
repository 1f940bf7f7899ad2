# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
# The record files on disk through the referee, the game's side of it, the
# rules it plays by, and the saver that the tests run in many processes at
# once against one directory. Included from tests/CMakeLists.txt.

# The tests' referee takes answers at once; everything else is the real one.
add_executable(vortalmo-referee-prova ${CMAKE_CURRENT_LIST_DIR}/refereeprova.cpp)
target_link_libraries(vortalmo-referee-prova PRIVATE vortalmo_referee)
target_compile_definitions(vortalmo-referee-prova PRIVATE
    VORTALMO_RECORD_DIR="${CMAKE_CURRENT_BINARY_DIR}/records-unused"
    VORTALMO_REGISTER_DIR="${CMAKE_CURRENT_BINARY_DIR}/records-unused"
    VORTALMO_CONFIG_DIR="${CMAKE_CURRENT_BINARY_DIR}/records-unused")

add_executable(recordsaver ${CMAKE_CURRENT_LIST_DIR}/recordsaver.cpp)
target_include_directories(recordsaver PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(recordsaver PRIVATE vortalmo_connection vortalmo_engine vortalmo_rules Qt6::Core)
target_compile_definitions(recordsaver PRIVATE REFEREE="$<TARGET_FILE:vortalmo-referee-prova>")

# The suites that play through the referee program share recordfixtures.h.
function(vortalmo_add_record_test name labels)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/recordfixtures.h)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(${name} PRIVATE vortalmo_connection vortalmo_engine vortalmo_rules Qt6::Test)
    target_compile_definitions(${name} PRIVATE
        RECORDSAVER="$<TARGET_FILE:recordsaver>" REFEREE="$<TARGET_FILE:vortalmo-referee-prova>"
        REAL_REFEREE="$<TARGET_FILE:vortalmo-referee>")
    add_dependencies(${name} recordsaver vortalmo-referee-prova vortalmo-referee)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS "${labels}")
endfunction()

# the bytes, what no game sends, the faults (a held lock is waited for)
vortalmo_add_record_test(tst_recordfiles "unit;realtime")
# the game's side (a silent referee is given up after ten seconds)
vortalmo_add_record_test(tst_refereeconnection "unit;realtime")
# many savers at once, some killed
vortalmo_add_record_test(tst_manysavers unit)

vortalmo_add_test(tst_rules)
target_link_libraries(tst_rules PRIVATE vortalmo_rules)

# The machine referee's front door: people and bounds.
add_executable(tst_admissions ${CMAKE_CURRENT_LIST_DIR}/tst_admissions.cpp)
target_link_libraries(tst_admissions PRIVATE vortalmo_referee Qt6::Test)
add_test(NAME tst_admissions COMMAND tst_admissions)
set_tests_properties(tst_admissions PROPERTIES LABELS unit)

# The teacher's register: through the tests' referee, and its parts at hand
vortalmo_add_record_test(tst_register unit)
find_package(SQLite3 REQUIRED)
target_link_libraries(tst_register PRIVATE vortalmo_referee SQLite::SQLite3)
