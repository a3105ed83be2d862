# windows_library_under_wine: the VardelonLink DLL against Windows' own ole32
# and oleaut32. A Windows host program loads the DLL as a JVM would and drives
# all 21 exports through a fake JNI environment under Wine: first in a fresh
# prefix where nothing is registered as "Vardelon.Application", then with a
# minimal in-process server registered there, then with the Windows build of
# the simulator registered instead, and last with the simulator as a local
# server, vardelon_simulator.exe in a process of its own. The DLLs and the
# simulator are cross-built when the test runs, as windows_exports does; the
# host and the test server are built here, once for each architecture that
# runs: x64 under wine64 always, x86 under wine32 where the kernel runs 32-bit
# programs. Included by CMakeLists.txt when the cross compilers and wine64 are
# found.
include(JniSlotNames)

set(VARDELON_WINE_SERVER_CLSID "{0747C219-068A-486F-B197-F15BFC5410FA}")
vardelon_jni_slot_names(${JAVA_INCLUDE_PATH}/jni.h ${CMAKE_CURRENT_BINARY_DIR}/jni_slot_names.inc)

# The model the session opens, by the one name that both architectures'
# recordings and the Linux replay of them give it: a fresh prefix maps
# drive Z: to the root.
string(REPLACE "/" "\\" VARDELON_SESSION_MODEL "Z:${CMAKE_CURRENT_SOURCE_DIR}/session.vdl")

# What the host and the session program are built from; the session's part
# builds natively too (library_session below).
set(session_sources
  described.cpp fake_jni_env.cpp round_trip_values.cpp session.cpp vardelon_link_module.cpp)
set(host_sources
  apartment_checks.cpp captured_stderr.cpp connected_checks.cpp host_report.cpp library_host.cpp
  local_server_checks.cpp not_connected_table.cpp server_process.cpp simulator_checks.cpp)
set(test_headers
  apartment_checks.h apartment_probe.h captured_stderr.h connected_checks.h described.h fake_jni_env.h
  host_report.h library_loader.h local_server_checks.h not_connected_table.h
  round_trip_values.h server_process.h session.h simulator_checks.h vardelon_link_module.h
  wine_server_contract.h)
list(TRANSFORM session_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
list(TRANSFORM host_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
list(TRANSFORM test_headers PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
# The apartment threads that the native suites use too.
list(APPEND host_sources ${CMAKE_SOURCE_DIR}/tests/support/apartment_thread.cpp)
list(APPEND test_headers ${CMAKE_SOURCE_DIR}/tests/support/apartment_thread.h)
set(windows_loader ${CMAKE_CURRENT_SOURCE_DIR}/library_loader_windows.cpp)

# The session against the Linux library, which replays what the Windows DLLs recorded.
add_executable(library_session ${session_sources} session_main.cpp library_loader_posix.cpp)
target_include_directories(library_session PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(library_session PRIVATE jni_platform vardelon_jni_header ${CMAKE_DL_LIBS})

# The cross-process benchmark (bench/windows), built here for each
# architecture so that a change that breaks it fails the build; running it is
# bench/windows/run.sh's, which builds its own.
file(GLOB bench_windows_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/windows/*.cpp)
file(GLOB bench_windows_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/windows/*.h)
set(bench_sources ${bench_windows_sources} fake_jni_env.cpp server_process.cpp
                  vardelon_link_module.cpp library_loader_windows.cpp)
list(TRANSFORM bench_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")

# windows_program(<output> <compiler> [FLAGS <flag>...] SOURCES <source>...
#                 [HEADERS <header>...]): a Windows program of the host's
# sources. It includes the JNI header generated from the peer class, paired
# with the Windows jni_md.h as the cross build of the DLL does.
function(windows_program output compiler)
  cmake_parse_arguments(PARSE_ARGV 2 program "" "" "FLAGS;SOURCES;HEADERS")
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${compiler} -std=c++20 -static ${program_FLAGS} -O1 -Wall -Wextra -Werror
            -isystem ${CMAKE_SOURCE_DIR}/cmake/jni/win32 -isystem ${JAVA_INCLUDE_PATH}
            -I${CMAKE_BINARY_DIR}/jni -I${CMAKE_CURRENT_BINARY_DIR} -I${CMAKE_SOURCE_DIR}/src
            -I${CMAKE_SOURCE_DIR}/tests/support
            ${program_SOURCES} -o ${output} -loleaut32 -lole32 -luuid
    DEPENDS ${program_SOURCES} ${program_HEADERS} ${test_headers}
            ${CMAKE_CURRENT_BINARY_DIR}/jni_slot_names.inc
            ${CMAKE_SOURCE_DIR}/java/com/mintova/vardelon/VardelonLink.java
    COMMENT "Building ${output} with ${compiler}"
    VERBATIM)
endfunction()

# windows_library_under_wine(<test> <arch> <compiler> <triple> <wine>): builds
# the host, the session and the test server for one architecture and adds the
# test that runs them with <wine>. The test leaves the session's recording
# for windows_recording_replayed.
function(windows_library_under_wine test arch compiler triple wine)
  set(wine_dir ${CMAKE_CURRENT_BINARY_DIR}/library_under_wine_${arch})
  set(host ${wine_dir}/library_host.exe)
  set(session ${wine_dir}/library_session.exe)
  set(server ${wine_dir}/vardelon_wine_server.dll)
  set(registration ${wine_dir}/vardelon_wine_server.reg)

  windows_program(${host} ${compiler} FLAGS -municode
                  SOURCES ${session_sources} ${host_sources} ${windows_loader})
  windows_program(${session} ${compiler}
                  SOURCES ${session_sources} ${CMAKE_CURRENT_SOURCE_DIR}/session_main.cpp
                          ${windows_loader})
  # -Wno-restrict: GCC 12 warns of an overlapping memcpy inside std::string's
  # operator+ when it inlines it for i686 (a false positive, GCC bug 105329).
  set(bench ${wine_dir}/cross_process_bench.exe)
  windows_program(${bench} ${compiler}
                  FLAGS -municode -Wno-restrict -I${CMAKE_SOURCE_DIR}/bench/windows
                        -I${CMAKE_CURRENT_SOURCE_DIR}
                  SOURCES ${bench_sources} HEADERS ${bench_windows_headers})

  # --enable-stdcall-fixup binds the .def file's undecorated names to the
  # __stdcall functions on x86.
  add_custom_command(
    OUTPUT ${server}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${wine_dir}
    COMMAND ${compiler} -std=c++20 -shared -static -O1 -Wall -Wextra -Werror
            -DVARDELON_WINE_SERVER_CLSID="${VARDELON_WINE_SERVER_CLSID}" -I${CMAKE_SOURCE_DIR}/src
            ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.cpp ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.def
            -o ${server} -Wl,--enable-stdcall-fixup -loleaut32 -lole32 -luuid
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.cpp ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.def
            ${CMAKE_CURRENT_SOURCE_DIR}/wine_server_contract.h
            ${CMAKE_SOURCE_DIR}/src/platform/automation.h
            ${CMAKE_SOURCE_DIR}/src/platform/class_factory.h
    COMMENT "Building ${server} with ${compiler}"
    VERBATIM)

  add_custom_target(library_under_wine_${arch} ALL DEPENDS ${host} ${session} ${server} ${bench})
  add_dependencies(library_under_wine_${arch} vardelon_link_jar)

  # The server as Wine sees it: a fresh prefix maps drive Z: to the root.
  string(REPLACE "/" "\\\\" VARDELON_WINE_SERVER_PATH "Z:${server}")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/wine_server.reg.in ${registration} @ONLY)

  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${wine_dir}
      -DTRIPLE=${triple} -DWINE=${wine} -DHOST=${host} -DSESSION=${session}
      -DSESSION_MODEL=${VARDELON_SESSION_MODEL} -DSERVER=${server}
      -DREGISTRATION=${registration}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/run_library_under_wine.cmake)
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${VARDELON_WINE_LOCK} TIMEOUT 1800
                       FIXTURES_SETUP wine_recording_${arch})
endfunction()

# windows_simulator_scripts(<test> <arch> <triple> <wine>): Wine's VBScript
# and JScript engines drive the simulator's program as a local server
# (run_scripts_under_wine.cmake), cross-built in the folder of the test above.
function(windows_simulator_scripts test arch triple wine)
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/simulator_scripts_${arch}
      -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}/library_under_wine_${arch}/windows
      -DTRIPLE=${triple} -DWINE=${wine}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/run_scripts_under_wine.cmake)
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${VARDELON_WINE_LOCK} TIMEOUT 900)
endfunction()

windows_library_under_wine(windows_library_under_wine x64 ${MINGW_X64_CXX} x86_64 ${WINE64})
windows_simulator_scripts(windows_simulator_scripts x64 x86_64 ${WINE64})
set(recorded_architectures x64)
if(MINGW_X86_CXX AND VARDELON_WINE32_RUNS)
  windows_library_under_wine(windows_library_under_wine_x86 x86 ${MINGW_X86_CXX} i686 ${WINE32})
  windows_simulator_scripts(windows_simulator_scripts_x86 x86 i686 ${WINE32})
  list(APPEND recorded_architectures x86)
endif()

# windows_recording_replayed: what the DLLs recorded under Wine, replayed on
# Linux (replay_wine_recordings.cmake). Runs no Windows program itself.
set(recorded_folders ${recorded_architectures})
list(TRANSFORM recorded_folders PREPEND ${CMAKE_CURRENT_BINARY_DIR}/library_under_wine_)
set(recorded_fixtures ${recorded_architectures})
list(TRANSFORM recorded_fixtures PREPEND wine_recording_)
add_test(NAME windows_recording_replayed
  COMMAND ${CMAKE_COMMAND} -DSESSION=$<TARGET_FILE:library_session>
    -DLIBRARY=$<TARGET_FILE:VardelonLink> -DREGISTRY=${CMAKE_BINARY_DIR}/vardelon-simulator.reg
    -DSESSION_MODEL=${VARDELON_SESSION_MODEL}
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/recording_replayed "-DRECORDED=${recorded_folders}"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/replay_wine_recordings.cmake)
set_tests_properties(windows_recording_replayed PROPERTIES
  FIXTURES_REQUIRED "${recorded_fixtures}" TIMEOUT 600)

# windows_simulator_setup: the Windows zip's per-user registration scripts for
# the simulator, run under wine64 with the x64 builds that the test above makes.
add_test(NAME windows_simulator_setup
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/simulator_setup_under_wine
    -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}/library_under_wine_x64/windows -DWINE=${WINE64}
    -DHOST=${CMAKE_CURRENT_BINARY_DIR}/library_under_wine_x64/library_host.exe
    -DOBJCOPY=${CMAKE_OBJCOPY} -DJAVA=${Java_JAVA_EXECUTABLE}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/run_simulator_setup_under_wine.cmake)
set_tests_properties(windows_simulator_setup PROPERTIES
  RESOURCE_LOCK ${VARDELON_WINE_LOCK} TIMEOUT 900)
