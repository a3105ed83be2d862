# The simulator's program as a local server for automation clients that no
# one here wrote: Wine's own VBScript and JScript engines, through cscript.
# Cross-builds the program for one architecture, registers it in a fresh
# prefix as "Vardelon.Application" under LocalServer32, and runs
# scripts/simulator.vbs and scripts/simulator.js with <wine>, whose cscript
# is of the same architecture. Each script prints a line per check and last
# "end | <n> checks, 0 failed" when all held; anything else fails the test.
#
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<folder> -DBUILD_DIR=<cross build folder>
#         -DTRIPLE=<x86_64 | i686> -DWINE=<wine loader> -P run_scripts_under_wine.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR WORK_DIR BUILD_DIR TRIPLE WINE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/wine_steps.cmake)

# in_wine(<variable> <path>): the path as Wine sees it, a fresh prefix
# mapping drive Z: to the root.
function(in_wine variable path)
  string(REPLACE "/" "\\" converted "Z:${path}")
  set(${variable} "${converted}" PARENT_SCOPE)
endfunction()

cross_build(${BUILD_DIR} ${TRIPLE})
file(MAKE_DIRECTORY ${WORK_DIR})

# The build's local server registration, naming the program as Wine sees it.
set(program ${BUILD_DIR}/bin/vardelon_simulator.exe)
file(READ ${BUILD_DIR}/vardelon-simulator-server.reg registration)
in_wine(program_in_wine ${program})
string(REPLACE "\\" "\\\\" program_in_wine "${program_in_wine}")
string(REPLACE "@=\"${program}\"" "@=\"${program_in_wine}\"" registration_in_wine "${registration}")
if(registration_in_wine STREQUAL registration)
  message(FATAL_ERROR "${BUILD_DIR}/vardelon-simulator-server.reg does not name ${program}")
endif()
file(WRITE ${WORK_DIR}/vardelon-simulator-server.reg "${registration_in_wine}")

fresh_wine_prefix()
in_wine(registration_file ${WORK_DIR}/vardelon-simulator-server.reg)
wine_settled(${WINE} regedit ${registration_file})

# run_script(<script>): the script's lines go to WORK_DIR/<script>.txt.
function(run_script script)
  in_wine(script_in_wine ${CMAKE_CURRENT_LIST_DIR}/scripts/${script})
  in_wine(model_in_wine ${WORK_DIR}/${script}.model)
  set(lines_file ${WORK_DIR}/${script}.txt)
  execute_process(COMMAND ${wine_env} ${WINE} cscript //nologo ${script_in_wine} ${model_in_wine}
                  RESULT_VARIABLE result OUTPUT_FILE ${lines_file} ERROR_VARIABLE written)
  run(${wine_env} ${wine_dir}/wineserver -w)
  # cscript stops at an error the script does not handle and may say nothing
  # of it: the last line tells that the script ran to its end.
  expect_every_check(${script} ${result} ${lines_file} "${written}" FALSE)
endfunction()

run_script(simulator.vbs)
run_script(simulator.js)
