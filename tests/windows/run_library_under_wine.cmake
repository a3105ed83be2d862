# Cross-builds the VardelonLink and simulator DLLs and the simulator's
# program for one architecture and runs the Windows host against the library
# under Wine, in a fresh prefix: once with nothing registered as
# "Vardelon.Application", once after the test server's registration file has
# been imported with regedit, once after the simulator DLL's has, and once
# after the simulator's local server registration has replaced it, first
# with calls from threads in every kind of COM apartment. Fails
# unless the host runs to its end with every check holding and nothing
# written to standard error outside the calls it captures.
#
# With the local server registered, the session program first runs while the
# library records its calls; the session's lines (session.txt), standard
# error (session.stderr.txt) and recording (session.rec) stay in WORK_DIR for
# windows_recording_replayed. Then the simulator's registration names that
# recording, with its answer to "Version" edited, as its replay, and the
# session, run again, must print and write the same but for that answer, with
# nothing in the replay's report.
#
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<folder> -DTRIPLE=<x86_64 | i686> -DWINE=<wine loader>
#         -DHOST=<library_host.exe> -DSESSION=<library_session.exe>
#         -DSESSION_MODEL=<the model's path in Wine> -DSERVER=<server DLL>
#         -DREGISTRATION=<.reg file> -P run_library_under_wine.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR WORK_DIR TRIPLE WINE HOST SESSION SESSION_MODEL SERVER REGISTRATION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/wine_steps.cmake)

set(build ${WORK_DIR}/windows)
cross_build(${build} ${TRIPLE})
set(dll ${build}/bin/VardelonLink.dll)

# registration_in_wine(<name> <file>): the registration the build wrote as
# <name>, copied into the work folder with <file> as Wine sees it: a fresh
# prefix maps drive Z: to the root.
function(registration_in_wine name file)
  file(READ ${build}/${name} registration)
  string(REPLACE "/" "\\\\" file_in_wine "Z:${file}")
  string(REPLACE "@=\"${file}\"" "@=\"${file_in_wine}\"" registration_in_wine "${registration}")
  if(registration_in_wine STREQUAL registration)
    message(FATAL_ERROR "${build}/${name} does not name ${file}")
  endif()
  file(WRITE ${WORK_DIR}/${name} "${registration_in_wine}")
endfunction()
registration_in_wine(vardelon-simulator.reg ${build}/bin/vardelon_simulator.dll)
registration_in_wine(vardelon-simulator-server.reg ${build}/bin/vardelon_simulator.exe)

# run_session(<name> [<variable>=<value>...]): the session program against
# the DLL with the variables set, opening SESSION_MODEL; its lines go to
# <name>.txt and its standard error to <name>.stderr.txt.
function(run_session name)
  execute_process(COMMAND ${wine_env} ${ARGN} ${WINE} ${SESSION} ${dll} ${SESSION_MODEL}
                  RESULT_VARIABLE result OUTPUT_FILE ${WORK_DIR}/${name}.txt
                  ERROR_FILE ${WORK_DIR}/${name}.stderr.txt)
  run(${wine_env} ${wine_dir}/wineserver -w)
  if(NOT result EQUAL 0)
    file(READ ${WORK_DIR}/${name}.txt lines)
    message(FATAL_ERROR "${name}: the session exited with ${result}\n${lines}")
  endif()
endfunction()

# in_wine(<variable> <path>): the path as Wine sees it.
function(in_wine variable path)
  string(REPLACE "/" "\\" converted "Z:${path}")
  set(${variable} "${converted}" PARENT_SCOPE)
endfunction()

# The session recorded: COM starts the local server, so only the library's
# own variable is needed.
function(record_session)
  set(recording ${WORK_DIR}/session.rec)
  file(REMOVE ${recording})
  in_wine(recording_in_wine ${recording})
  run_session(session VARDELON_LINK_RECORD=${recording_in_wine})
  if(NOT EXISTS ${recording})
    message(FATAL_ERROR "session: no recording in ${recording}")
  endif()
  file(STRINGS ${recording} calls)
  list(LENGTH calls count)
  message(STATUS "session: ${count} lines recorded")
endfunction()

# The session replayed by the local server, which COM starts with an
# environment of its own: the simulator's registration names the recording,
# whose answer to "Version" is edited so that the replay shows.
function(replay_session_through_registration)
  file(READ ${WORK_DIR}/vardelon-simulator-server.reg registration)
  if(NOT registration MATCHES "CLSID\\]\n@=\"({[^}]+})\"")
    message(FATAL_ERROR "vardelon-simulator-server.reg names no class")
  endif()
  set(key "HKEY_CLASSES_ROOT\\CLSID\\${CMAKE_MATCH_1}\\Replay")
  set(report ${WORK_DIR}/session.replayed.report)
  file(REMOVE ${report})
  set(recorded_version "\"Vardelon Simulator 1.0\"")
  set(edited_version "\"Vardelon 9.9\"")
  file(READ ${WORK_DIR}/session.rec recording)
  string(REPLACE "Version () -> ok ${recorded_version}" "Version () -> ok ${edited_version}"
         edited "${recording}")
  file(WRITE ${WORK_DIR}/session.edited.rec "${edited}")
  in_wine(recording_in_wine ${WORK_DIR}/session.edited.rec)
  in_wine(report_in_wine ${report})
  string(REPLACE "\\" "\\\\" recording_in_reg "${recording_in_wine}")
  string(REPLACE "\\" "\\\\" report_in_reg "${report_in_wine}")
  file(WRITE ${WORK_DIR}/replay-registered.reg "Windows Registry Editor Version 5.00\n\n"
       "[${key}]\n@=\"${recording_in_reg}\"\n\"Mode\"=\"strict\"\n\"Report\"=\"${report_in_reg}\"\n")
  file(WRITE ${WORK_DIR}/replay-unregistered.reg "Windows Registry Editor Version 5.00\n\n[-${key}]\n")
  wine_settled(${WINE} regedit ${WORK_DIR}/replay-registered.reg)
  run_session(session.replayed)
  wine_settled(${WINE} regedit ${WORK_DIR}/replay-unregistered.reg)
  foreach(kept txt stderr.txt)
    file(READ ${WORK_DIR}/session.${kept} recorded)
    string(REPLACE "version -> ${recorded_version}" "version -> ${edited_version}" expected
           "${recorded}")
    file(READ ${WORK_DIR}/session.replayed.${kept} replayed)
    if(edited STREQUAL recording OR NOT replayed STREQUAL expected)
      message(FATAL_ERROR "session.replayed.${kept} is not session.${kept} with the edited "
                          "version:\n${replayed}")
    endif()
  endforeach()
  if(NOT EXISTS ${report})
    message(FATAL_ERROR "the replay through the registration wrote no report")
  endif()
  file(READ ${report} reported)
  if(NOT reported STREQUAL "")
    message(FATAL_ERROR "the replay through the registration reported:\n${reported}")
  endif()
  message(STATUS "session replayed through the registration: the recorded lines, nothing reported")
endfunction()

fresh_wine_prefix()

run_host(nothing-registered ${dll})
wine_settled(${WINE} regedit ${REGISTRATION})
run_host(server-registered ${dll} ${SERVER})
wine_settled(${WINE} regedit ${WORK_DIR}/vardelon-simulator.reg)
run_host(simulator-registered ${dll} --simulator)
# Last: Wine keeps the class of a killed local server registered in the prefix.
wine_settled(${WINE} regedit ${WORK_DIR}/vardelon-simulator-server.reg)
run_host(local-server-apartments ${dll} --apartments)
record_session()
replay_session_through_registration()
run_host(local-server-registered ${dll} --local-server)
