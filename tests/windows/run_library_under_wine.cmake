# Cross-builds the VardelonLink and simulator DLLs and the simulator's
# program for one architecture and runs the Windows host against the library
# under Wine, in a fresh prefix: once with nothing registered as
# "Vardelon.Application", once after the test server's registration file has
# been imported with regedit, once after the simulator DLL's has, and once
# after the simulator's local server registration has replaced it. Fails
# unless the host runs to its end with every check holding and nothing
# written to standard error outside the calls it captures.
#
# With the local server registered, the session program first runs while the
# library records its calls; the session's lines (session.txt), standard
# error (session.stderr.txt) and recording (session.rec) stay in WORK_DIR for
# windows_recording_replayed.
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

fresh_wine_prefix()

run_host(nothing-registered ${dll})
wine_settled(${WINE} regedit ${REGISTRATION})
run_host(server-registered ${dll} ${SERVER})
wine_settled(${WINE} regedit ${WORK_DIR}/vardelon-simulator.reg)
run_host(simulator-registered ${dll} --simulator)
# Last: Wine keeps the class of a killed local server registered in the prefix.
wine_settled(${WINE} regedit ${WORK_DIR}/vardelon-simulator-server.reg)
record_session(${dll})
run_host(local-server-registered ${dll} --local-server)
