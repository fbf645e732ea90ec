cmake_minimum_required(VERSION 3.25)

# Fails when a file built into the program includes a test-only header (one in
# a `testing/` folder). Test sources, `testing/` folders themselves and the
# listed forwarders are the only places allowed to.
file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc"
     "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cc")
# Test-only files that do not yet sit in a `testing/` folder.
set(_test_only
    src/commands/data_update/test_fixture.h
    src/commands/data_update/small_disk.h
    src/platform/tasks/run_to_end.h
    src/platform/http/loopback_server.h)
set(_offenders)
foreach(source ${_sources})
  if(source MATCHES "_test\\.cc$" OR source MATCHES "/testing/" OR source IN_LIST _test_only)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" _includes REGEX "^#include \"[^\"]*testing/")
  if(_includes)
    list(APPEND _offenders "${source}: ${_includes}")
  endif()
endforeach()
if(_offenders)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "Program sources include test-only headers:\n  ${_text}")
endif()
