# The steps that the cmake -P scripts running Windows programs under Wine
# share. Needs SOURCE_DIR, WORK_DIR, WINE and HOST set; sets wine_env (a
# command prefix with the prefix WORK_DIR/wine-prefix) and wine_dir.
set(prefix ${WORK_DIR}/wine-prefix)
get_filename_component(wine_dir ${WINE} DIRECTORY)
# Wine takes its locale from the environment; the host expects US English.
set(wine_env ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix} WINEDEBUG=-all LC_ALL=C.UTF-8)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunChecked.cmake)

# wine_settled(<command>...): runs a command of the prefix's set-up and waits
# until its Wine server has ended. A command started while the Wine server of
# the one before shuts down can meet a second services.exe there, and COM
# then registers a local server's class with one and looks for it at the
# other.
function(wine_settled)
  run(${wine_env} ${ARGN})
  run(${wine_env} ${wine_dir}/wineserver -w)
endfunction()

# fresh_wine_prefix(): a new prefix, once the Wine server of the last run has gone.
function(fresh_wine_prefix)
  run(${wine_env} ${wine_dir}/wineserver -w)
  file(REMOVE_RECURSE ${prefix})
  wine_settled(${WINE} wineboot -i)
endfunction()

# expect_every_check(<name> <exit status> <lines file> <standard error>
#                    <standard error must be empty>): a Windows program of
# checks prints a line per check and last "end | <n> checks, 0 failed" when
# all held; anything else fails, with the FAIL lines.
function(expect_every_check name result lines_file written quiet)
  file(STRINGS ${lines_file} lines)
  list(TRANSFORM lines REPLACE "\r$" "")
  set(last "")
  if(lines)
    list(GET lines -1 last)
  endif()
  set(failures ${lines})
  list(FILTER failures INCLUDE REGEX "^FAIL ")
  list(JOIN failures "\n" failures)
  set(noisy FALSE)
  if(quiet AND NOT written STREQUAL "")
    set(noisy TRUE)
  endif()
  if(NOT result EQUAL 0 OR NOT last MATCHES "^end \\| [1-9][0-9]* checks, 0 failed$" OR noisy)
    message(FATAL_ERROR "${name}: exited with ${result}\n${failures}\nlast line: ${last}\n"
                        "standard error: ${written}\nall lines in ${lines_file}")
  endif()
  message(STATUS "${name}: ${last}")
endfunction()

# run_host(<scenario> <host arguments>...): the host's lines go to
# <scenario>.txt; its standard error must stay empty.
function(run_host scenario)
  set(report ${WORK_DIR}/${scenario}.txt)
  set(errors ${WORK_DIR}/${scenario}.stderr.txt)
  execute_process(COMMAND ${wine_env} ${WINE} ${HOST} ${ARGN} RESULT_VARIABLE result
                  OUTPUT_FILE ${report} ERROR_FILE ${errors})
  run(${wine_env} ${wine_dir}/wineserver -w)
  file(READ ${errors} written)
  expect_every_check(${scenario} ${result} ${report} "${written}" TRUE)
endfunction()

# cross_build(<folder> <triple>): the DLLs and the simulator's program as the
# windows-x86 and windows-x64 presets build them.
function(cross_build build triple)
  message(STATUS "cross-building VardelonLink.dll and the simulator in ${build}")
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchain-mingw-${triple}.cmake)
  run(${CMAKE_COMMAND} --build ${build}
      --target VardelonLink vardelon_simulator vardelon_simulator_server -j2)
endfunction()
