# The Windows zip's per-user set-up under Wine: register-simulator.cmd and
# unregister-simulator.cmd run from a folder laid out as the zip unpacks (with
# a space in its path, the DLL and the program stripped), in a fresh prefix. They write and remove the
# simulator's registration under HKEY_CURRENT_USER\Software\Classes only,
# naming the program where it was unpacked; they leave a registration of the
# application in HKEY_LOCAL_MACHINE as it was, and refuse to replace one in
# HKEY_CURRENT_USER. Between the two, the host connects through the library
# to the simulator they registered and runs its calls (version, variables
# read and written, commands); afterwards connect finds nothing.
#
# Windows merges HKEY_CURRENT_USER\Software\Classes over the machine's classes
# into HKEY_CLASSES_ROOT, where COM looks; Wine 8's COM reads the machine's
# classes only. After each script the test copies what it left under the
# user's classes to the machine's, as the merged view would show it.
#
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<folder> -DBUILD_DIR=<cross build folder>
#         -DWINE=<wine64 loader> -DHOST=<library_host.exe> -DOBJCOPY=<objcopy> -DJAVA=<java>
#         -P run_simulator_setup_under_wine.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR WORK_DIR BUILD_DIR WINE HOST OBJCOPY JAVA)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/wine_steps.cmake)

cross_build(${BUILD_DIR} x86_64)
file(STRINGS ${BUILD_DIR}/version.txt version)

# The zip's layout, as far as an x64 machine uses it, with the DLL and the
# program stripped as a release strips them.
set(unpacked "${WORK_DIR}/Vardelon Link ${version}")
file(REMOVE_RECURSE ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${OBJCOPY} -DJAVA=${JAVA} "-DSTRIPPED_DIR=${unpacked}"
  -DDEBUG_DIR=${WORK_DIR}/debug
  "-DNATIVES=x64=${BUILD_DIR}/bin/VardelonLink.dll;x64=${BUILD_DIR}/bin/vardelon_simulator.exe"
  -P ${SOURCE_DIR}/cmake/StripNatives.cmake COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${BUILD_DIR}/register-simulator.cmd ${BUILD_DIR}/unregister-simulator.cmd
     DESTINATION ${unpacked})
string(REPLACE "/" "\\" unpacked_in_wine "Z:${unpacked}")
set(dll "${unpacked}/x64/VardelonLink.dll")

file(READ ${BUILD_DIR}/vardelon-simulator.reg registration)
if(NOT registration MATCHES "Vardelon\\.Application\\\\CLSID\\]\n@=\"([^\"]+)\"")
  message(FATAL_ERROR "${BUILD_DIR}/vardelon-simulator.reg names no class")
endif()
set(simulator_clsid ${CMAKE_MATCH_1})
set(application_clsid "{5D2C1E60-3B0A-4C1F-9E44-A1B2C3D4E5F6}")
set(user_classes "HKCU\\Software\\Classes")
set(machine_classes "HKLM\\Software\\Classes")

# setup_script(<script> <expected exit code> <expected output regex> [<argument>...]):
# runs one of the zip's scripts. Through call, as cmd /c would take the
# quotes off a first word that has spaces when more quoted words follow.
function(setup_script script expected says)
  execute_process(COMMAND ${wine_env} ${WINE} cmd /c call "${unpacked_in_wine}\\${script}" ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  run(${wine_env} ${wine_dir}/wineserver -w)
  string(STRIP "${printed}" printed)
  string(REPLACE "\r" "" printed "${printed}")
  if(NOT result EQUAL expected OR NOT printed MATCHES "${says}")
    message(FATAL_ERROR "${script} exited with ${result}, expected ${expected} and a text "
                        "matching \"${says}\":\n${printed}")
  endif()
  message(STATUS "${script}: ${printed}")
endfunction()

# registry_value(<variable> <key>[|<name>]): the key's default value, or its
# value <name>; "(none)" when there is none.
function(registry_value variable key)
  set(value /ve)
  if(key MATCHES "^(.*)\\|(.*)$")
    set(key "${CMAKE_MATCH_1}")
    set(value /v "${CMAKE_MATCH_2}")
  endif()
  execute_process(COMMAND ${wine_env} ${WINE} reg query "${key}" ${value}
                  RESULT_VARIABLE result OUTPUT_VARIABLE printed ERROR_QUIET)
  if(result EQUAL 0 AND printed MATCHES "REG_SZ +([^\r\n]*)")
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${variable} "(none)" PARENT_SCOPE)
  endif()
endfunction()

# expect_registry(<key>[|<name>]=<value>...): each key's default value or
# named value ("(none)": no such key or value).
function(expect_registry)
  foreach(pair IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${pair}")
    registry_value(actual "${CMAKE_MATCH_1}")
    if(NOT actual STREQUAL CMAKE_MATCH_2)
      message(FATAL_ERROR "${CMAKE_MATCH_1} is ${actual}, expected ${CMAKE_MATCH_2}")
    endif()
  endforeach()
endfunction()

# merged_view(): the user's classes of the simulator over the machine's.
# Each change waits for its Wine server to end, as every change here does: a
# command that meets a server still saving the registry as it ends can read
# the registry from before.
function(merged_view)
  foreach(key "Vardelon.Application" "CLSID\\${simulator_clsid}")
    registry_value(value "${user_classes}\\${key}")
    execute_process(COMMAND ${wine_env} ${WINE} reg delete "${machine_classes}\\${key}" /f
                    OUTPUT_QUIET ERROR_QUIET)
    run(${wine_env} ${wine_dir}/wineserver -w)
    if(NOT value STREQUAL "(none)")
      wine_settled(${WINE} reg copy "${user_classes}\\${key}" "${machine_classes}\\${key}" /s /f)
    endif()
  endforeach()
endfunction()

set(registered
  "${user_classes}\\Vardelon.Application\\CLSID=${simulator_clsid}"
  "${user_classes}\\CLSID\\${simulator_clsid}\\LocalServer32=\"${unpacked_in_wine}\\x64\\vardelon_simulator.exe\"")
set(unregistered
  "${user_classes}\\Vardelon.Application\\CLSID=(none)"
  "${user_classes}\\CLSID\\${simulator_clsid}=(none)")
set(application_in_machine "${machine_classes}\\Vardelon.Application\\CLSID=${application_clsid}")

fresh_wine_prefix()

# The application installed for the machine: both scripts leave it alone.
wine_settled(${WINE} reg add "${machine_classes}\\Vardelon.Application\\CLSID" /ve
    /d "${application_clsid}" /f)
setup_script(register-simulator.cmd 0 "Registered the Vardelon simulator for .*\n.*The application is installed on this machine")
expect_registry(${registered} ${application_in_machine})
setup_script(unregister-simulator.cmd 0 "^The Vardelon simulator is no longer registered")
expect_registry(${unregistered} ${application_in_machine})
wine_settled(${WINE} reg delete "${machine_classes}\\Vardelon.Application" /f)

# The application registered for this user: never replaced, never removed.
set(application_in_user "${user_classes}\\Vardelon.Application\\CLSID=${application_clsid}")
wine_settled(${WINE} reg add "${user_classes}\\Vardelon.Application\\CLSID" /ve
    /d "${application_clsid}" /f)
setup_script(register-simulator.cmd 1 "^Cannot register the simulator: .* names another server, ${application_clsid}")
setup_script(unregister-simulator.cmd 0 "^The Vardelon simulator is no longer registered")
expect_registry(${application_in_user} "${user_classes}\\CLSID\\${simulator_clsid}=(none)")
wine_settled(${WINE} reg delete "${user_classes}\\Vardelon.Application" /f)

# Registered, the library reaches the simulator; removed, nothing.
setup_script(register-simulator.cmd 0 "^Registered the Vardelon simulator for [^\n]*$")
expect_registry(${registered})
merged_view()
run_host(registered-for-the-user ${dll} --local-server)
setup_script(unregister-simulator.cmd 0 "^The Vardelon simulator is no longer registered")
expect_registry(${unregistered})
merged_view()
run_host(unregistered ${dll})

# With a recording, the registration has the simulator answer from it; a
# recording that is not there or is a folder, and a mode that is none, are refused; the next
# registration without one ends the replay.
set(replay_key "${user_classes}\\CLSID\\${simulator_clsid}\\Replay")
file(WRITE "${unpacked}/session.rec" "vardelon-recording 1\n")
setup_script(register-simulator.cmd 0
  "\nIt answers from the recording .*session\\.rec\\.$"
  "${unpacked_in_wine}\\session.rec" key "${unpacked_in_wine}\\report.txt")
expect_registry(${registered} "${replay_key}=${unpacked_in_wine}\\session.rec"
  "${replay_key}|Mode=key" "${replay_key}|Report=${unpacked_in_wine}\\report.txt")
setup_script(register-simulator.cmd 1 "^Cannot register the simulator: the recording .*missing\\.rec does not exist\\.$"
  "${unpacked_in_wine}\\missing.rec")
setup_script(register-simulator.cmd 1 "^Cannot register the simulator: the mode is \"sometimes\", which is neither strict nor key\\.$"
  "${unpacked_in_wine}\\session.rec" sometimes)
setup_script(register-simulator.cmd 1 "^Cannot register the simulator: the recording .* is a folder, not a file\\.$"
  "${unpacked_in_wine}")
expect_registry("${replay_key}|Mode=key")
setup_script(register-simulator.cmd 0 "^Registered the Vardelon simulator for [^\n]*$")
expect_registry(${registered} "${replay_key}=(none)")
setup_script(unregister-simulator.cmd 0 "^The Vardelon simulator is no longer registered")
expect_registry(${unregistered})
