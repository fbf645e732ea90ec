# Compiles the program's resources with windres and reads them back.
# cmake -DWINDRES=... -DRC=... -DRES=... -P check_resources.cmake
execute_process(COMMAND "${WINDRES}" --preprocessor=cpp -i "${RC}" -O res -o "${RES}" RESULT_VARIABLE compiled
                ERROR_VARIABLE errors)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "windres failed: ${errors}")
endif()
execute_process(COMMAND "${WINDRES}" -i "${RES}" -O rc OUTPUT_VARIABLE text RESULT_VARIABLE decompiled)
if(NOT decompiled EQUAL 0)
  message(FATAL_ERROR "windres could not read ${RES} back")
endif()

set(expected
    "32512 14 /\\* RT_GROUP_ICON \\*/"
    "0, 1, 6,\t /\\* Has 6 elements"
    "\"\\\\040\\\\040\\\\000\\\\000\", 1, 32, [^\n]* 1,\t/\\* Element no 1"
    "\"\\\\020\\\\020\\\\000\\\\000\", 1, 32, [^\n]* 2,\t/\\* Element no 2"
    "\"\\\\030\\\\030\\\\000\\\\000\", 1, 32, [^\n]* 3,\t/\\* Element no 3"
    "\"\\\\060\\\\060\\\\000\\\\000\", 1, 32, [^\n]* 4,\t/\\* Element no 4"
    "\"\\\\100\\\\100\\\\000\\\\000\", 1, 32, [^\n]* 5,\t/\\* Element no 5"
    "\"\\\\000\\\\000\\\\000\\\\000\", 1, 32, [^\n]* 6\t/\\* Element no 6"
    "FILEVERSION 0, 0, 8, 0"
    "PRODUCTVERSION 0, 0, 8, 0"
    "BLOCK \"000004b0\""
    "VALUE \"FileDescription\", \"Tallyvane\""
    "VALUE \"FileVersion\", \"0.0.8\""
    "VALUE \"ProductName\", \"Tallyvane\""
    "VALUE \"ProductVersion\", \"0.0.8\""
    "VALUE \"Translation\", 0x0, 1200"
    "1 24 /\\* RT_MANIFEST \\*/")
foreach(pattern IN LISTS expected)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "the resources lack ${pattern}")
  endif()
endforeach()
