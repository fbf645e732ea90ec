cmake_minimum_required(VERSION 3.25)

# Fails when a file built into the program includes a test-only header (one in
# a `testing/` folder). Test sources and `testing/` folders themselves are the
# only places allowed to.
file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cc"
     "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cc")
set(_offenders)
foreach(source ${_sources})
  if(source MATCHES "_test\\.cc$" OR source MATCHES "/testing/")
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
