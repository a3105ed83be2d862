# The native libraries as a release packs them: copies without debug
# information, each with a .gnu_debuglink to its debug information, which is
# kept beside in a file of its own (name.debug) for debuggers and crash
# reports. One objcopy reads ELF and PE alike; a PE module keeps the time stamp
# of the module it was stripped from (cmake/PeTimeStamp.java), so that a strip
# gives the same bytes each time.
#
# In a build: vardelon_strip_natives(<list variable> <stamp variable>) takes a
# list of <folder>=<file> entries, adds the command that strips them into
# <build>/natives-stripped/<folder>/ and <build>/natives-debug/<folder>/, and
# rewrites the list to name the stripped copies; the command's output is the
# stamp. Run with cmake -P, it is that command:
#   -DOBJCOPY=<objcopy> -DJAVA=<java> -DSTRIPPED_DIR=<folder> -DDEBUG_DIR=<folder>
#   -DNATIVES=<list>

function(vardelon_strip_natives natives_variable stamp_variable)
  set(stripped_dir ${CMAKE_BINARY_DIR}/natives-stripped)
  set(debug_dir ${CMAKE_BINARY_DIR}/natives-debug)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/natives-stripped.stamp)
  set(originals ${${natives_variable}})
  set(stripped)
  set(files)
  foreach(native IN LISTS originals)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${native}")
    list(APPEND stripped "${CMAKE_MATCH_1}=${stripped_dir}/${CMAKE_MATCH_1}/$<PATH:GET_FILENAME,${CMAKE_MATCH_2}>")
    list(APPEND files "${CMAKE_MATCH_2}")
  endforeach()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DJAVA=${Java_JAVA_EXECUTABLE}
      -DSTRIPPED_DIR=${stripped_dir}
      -DDEBUG_DIR=${debug_dir} "-DNATIVES=${originals}" -P ${PROJECT_SOURCE_DIR}/cmake/StripNatives.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/StripNatives.cmake
      ${PROJECT_SOURCE_DIR}/cmake/PeTimeStamp.java
    COMMENT "Stripping the native libraries to pack"
    VERBATIM)
  set(${natives_variable} ${stripped} PARENT_SCOPE)
  set(${stamp_variable} ${stamp} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(variable OBJCOPY JAVA STRIPPED_DIR DEBUG_DIR NATIVES)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "StripNatives.cmake needs -D${variable}=...")
    endif()
  endforeach()
  include(${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake)
  foreach(native IN LISTS NATIVES)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${native}")
    set(folder ${CMAKE_MATCH_1})
    set(file ${CMAKE_MATCH_2})
    get_filename_component(name ${file} NAME)
    set(debug ${DEBUG_DIR}/${folder}/${name}.debug)
    set(stripped ${STRIPPED_DIR}/${folder}/${name})
    file(MAKE_DIRECTORY ${DEBUG_DIR}/${folder} ${STRIPPED_DIR}/${folder})
    run(${OBJCOPY} --only-keep-debug ${file} ${debug})
    # Before the link takes the debug file's checksum.
    run(${JAVA} ${CMAKE_CURRENT_LIST_DIR}/PeTimeStamp.java ${file} ${debug})
    # The debug link names the file; debuggers look for it beside the library.
    run(${OBJCOPY} --strip-unneeded --add-gnu-debuglink=${debug} ${file} ${stripped})
    run(${JAVA} ${CMAKE_CURRENT_LIST_DIR}/PeTimeStamp.java ${file} ${stripped})
    file(SIZE ${file} before)
    file(SIZE ${stripped} after)
    message(STATUS "${folder}/${name}: ${before} -> ${after} bytes")
  endforeach()
endif()
