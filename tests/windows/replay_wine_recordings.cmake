# The session that the Windows DLLs recorded under Wine, replayed on Linux:
# the native session program runs against libVardelonLink.so with the
# simulator answering from each architecture's recording, in strict and in
# key mode, and must print what it printed under Wine and write to standard
# error what it wrote there, with nothing in the replay's report; once more
# with the recording named by the simulator's registration instead. The
# recordings of the architectures must be the same, threads numbered by their
# first call included, so that one file serves both; and a session that opens another model, replayed
# strictly, must fail at the step of that call.
#
#   cmake -DSESSION=<library_session> -DLIBRARY=<libVardelonLink.so>
#         -DREGISTRY=<vardelon-simulator.reg> -DSESSION_MODEL=<the model's path in Wine>
#         -DWORK_DIR=<folder> -DRECORDED=<folder>[;<folder>] -P replay_wine_recordings.cmake
# Each RECORDED folder holds session.txt, session.stderr.txt and session.rec
# from run_library_under_wine.cmake.
cmake_minimum_required(VERSION 3.25)

foreach(required SESSION LIBRARY REGISTRY SESSION_MODEL WORK_DIR RECORDED)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# fail(<message>): noted, and the script fails at its end.
function(fail message)
  set_property(GLOBAL APPEND_STRING PROPERTY replay_failures "${message}\n")
endfunction()

# read_normalised(<file> <variable>): the file's text with Windows' line ends
# made Linux's.
function(read_normalised file variable)
  file(READ ${file} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# without_threads(<recording> <variable>): the recording with every call's
# thread written as T.
function(without_threads recording variable)
  read_normalised(${recording} text)
  string(REGEX REPLACE "(^|\n)([0-9]+) thread [0-9]+ " "\\1\\2 thread T " text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# run_session(<name> <model> <variable>=<value>...): the session on Linux
# with the variables set, its lines in <name>.txt and its standard error in
# <name>.stderr.txt.
function(run_session name model)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${SESSION} ${LIBRARY} ${model}
                  RESULT_VARIABLE result OUTPUT_FILE ${WORK_DIR}/${name}.txt
                  ERROR_FILE ${WORK_DIR}/${name}.stderr.txt)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: the session exited with ${result}; see ${WORK_DIR}/${name}.txt")
  endif()
endfunction()

# replay(<name> <recording> <mode> <model>): the session against the
# recording, which the environment names; the replay's report in <name>.report.
function(replay name recording mode model)
  run_session(${name} ${model} AUTOMATION_REGISTRY=${REGISTRY}
              VARDELON_SIMULATOR_REPLAY=${recording} VARDELON_SIMULATOR_REPLAY_MODE=${mode}
              VARDELON_SIMULATOR_REPLAY_REPORT=${WORK_DIR}/${name}.report)
endfunction()

# replay_registered(<name> <recording>): the same, strict, with the recording
# named by a registration beside the simulator's instead.
function(replay_registered name recording)
  file(READ ${REGISTRY} registration)
  if(NOT registration MATCHES "CLSID\\]\n@=\"({[^}]+})\"")
    message(FATAL_ERROR "${REGISTRY} names no class")
  endif()
  file(WRITE ${WORK_DIR}/${name}.reg "Windows Registry Editor Version 5.00\n\n"
       "[HKEY_CLASSES_ROOT\\CLSID\\${CMAKE_MATCH_1}\\Replay]\n@=\"${recording}\"\n"
       "\"Mode\"=\"strict\"\n\"Report\"=\"${WORK_DIR}/${name}.report\"\n")
  run_session(${name} ${SESSION_MODEL} AUTOMATION_REGISTRY=${REGISTRY}:${WORK_DIR}/${name}.reg)
endfunction()

# expect_nothing_reported(<name>): the replay wrote its report, and it is empty.
function(expect_nothing_reported name)
  if(NOT EXISTS ${WORK_DIR}/${name}.report)
    fail("${name}: the replay wrote no report")
  endif()
  file(READ ${WORK_DIR}/${name}.report report)
  if(NOT report STREQUAL "")
    fail("${name}: the replay reported\n${report}")
  endif()
endfunction()

# expect_same(<name> <file> <expected file>): the two alike but for their line ends.
function(expect_same name file expected)
  read_normalised(${file} actual)
  read_normalised(${expected} wanted)
  if(NOT actual STREQUAL wanted)
    file(WRITE ${file}.expected "${wanted}")
    execute_process(COMMAND diff ${file}.expected ${file} OUTPUT_VARIABLE difference)
    fail("${name}: ${file} and ${expected} differ:\n${difference}")
  endif()
endfunction()

list(GET RECORDED 0 first)
# What the session met under Wine, some of it: the rest is compared below.
read_normalised(${first}/session.txt lines)
read_normalised(${first}/session.stderr.txt written)
foreach(line
    "connect -> true" "version -> \"Vardelon Simulator 1.0\"" "variableValue(8, \"FromFile\") -> Double 2.5"
    "variableValue(7, \"Text\") -> \"Gr\\u00fc\\u00dfe \\u2713 \\ud834\\udd1e\""
    "variableValues(7, {2, 0, 1}) -> Object[] {\"five\", Integer 5, int[][] {{1, 2}, {3, 4}}}"
    "uvoVariableValue(\"SessionText\") -> \"Gr\\u00fc\\u00dfe \\u2713\""
    "quit -> done" "isConnected -> false" "Java strings and arrays still held -> 0")
  string(FIND "${lines}" "${line}\n" at)
  if(at EQUAL -1)
    fail("${first}/session.txt lacks the line ${line}")
  endif()
endforeach()
string(FIND "${written}" "Invoke error 0x80020009\n" at)
if(at EQUAL -1)
  fail("${first}/session.stderr.txt lacks the refused execute's line")
endif()
without_threads(${first}/session.rec first_calls)
read_normalised(${first}/session.rec first_recording)
foreach(recorded IN LISTS RECORDED)
  get_filename_component(arch ${recorded} NAME)
  read_normalised(${recorded}/session.rec recording)
  if(NOT recording STREQUAL first_recording)
    fail("${recorded}/session.rec differs from ${first}/session.rec")
  endif()
  foreach(mode strict key)
    set(name ${arch}.${mode})
    replay(${name} ${recorded}/session.rec ${mode} ${SESSION_MODEL})
    expect_same(${name} ${WORK_DIR}/${name}.txt ${recorded}/session.txt)
    expect_same(${name} ${WORK_DIR}/${name}.stderr.txt ${recorded}/session.stderr.txt)
    expect_nothing_reported(${name})
  endforeach()
endforeach()

# The registration can name the recording too.
replay_registered(registered ${first}/session.rec)
expect_same(registered ${WORK_DIR}/registered.txt ${first}/session.txt)
expect_nothing_reported(registered)

# Another model: the recorded call to open it is the step that fails.
string(REGEX MATCH "(^|\n)([0-9]+) thread T (Open \\([^\n]*\\)) ->" open_line "${first_calls}")
set(open_step ${CMAKE_MATCH_2})
set(recorded_open ${CMAKE_MATCH_3})
if(open_step STREQUAL "")
  fail("${first}/session.rec holds no call of Open")
else()
  string(REPLACE "session.vdl" "another.vdl" another_model "${SESSION_MODEL}")
  replay(changed ${first}/session.rec strict ${another_model})
  file(READ ${WORK_DIR}/changed.report report)
  # Below the first line, step N is line N + 1.
  math(EXPR open_line "${open_step} + 1")
  string(FIND "${report}" "replay line ${open_line}: expected ${recorded_open}, got Open (" at)
  if(at EQUAL -1 OR NOT report MATCHES "another\\.vdl")
    fail("changed: the report does not name line ${open_line}, ${recorded_open}:\n${report}")
  endif()
endif()

get_property(failures GLOBAL PROPERTY replay_failures)
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH RECORDED architectures)
message(STATUS "${architectures} recordings replayed, strict and by key, as they ran under Wine")
