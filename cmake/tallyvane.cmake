# Shared helpers for the project's CMake files.

# Every source directory puts its headers under the include root `src/`,
# so code includes "state/database/records.h" and the like.
set(TALLYVANE_SRC_ROOT "${PROJECT_SOURCE_DIR}/src")

# tallyvane_test(NAME SOURCES... LIBS ... [TIMEOUT seconds]): a GoogleTest executable registered with CTest,
# each case ended after TIMEOUT seconds (300 unless given).
# Only test targets get the test-only helpers (the `testing/` folders).
function(tallyvane_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tallyvane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
