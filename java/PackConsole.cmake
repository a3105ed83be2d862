# Makes the console's jar: the contents of the given jars merged into one, with
# a manifest of its own (the main class and the version). Run with cmake -P:
#   -DJARS=<jar>;<jar>... -DOUTPUT_JAR=<jar> -DJAR_TOOL=<jar executable>
#   -DSTAGE_DIR=<scratch folder> -DMAIN_CLASS=<class> -DVERSION=<version>
foreach(variable JARS OUTPUT_JAR JAR_TOOL STAGE_DIR MAIN_CLASS VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "PackConsole.cmake needs -D${variable}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/RunChecked.cmake)

file(REMOVE_RECURSE ${STAGE_DIR})
set(contents ${STAGE_DIR}/contents)
foreach(jar IN LISTS JARS)
  file(ARCHIVE_EXTRACT INPUT ${jar} DESTINATION ${contents})
  # Each jar's manifest, signatures and module describe that jar only.
  file(GLOB jar_meta ${contents}/META-INF/MANIFEST.MF ${contents}/META-INF/*.SF
    ${contents}/META-INF/*.RSA ${contents}/META-INF/*.DSA)
  if(jar_meta)
    file(REMOVE ${jar_meta})
  endif()
  file(REMOVE_RECURSE ${contents}/META-INF/versions)
endforeach()
set(jline_license /usr/share/doc/libjline3-java/copyright)
if(EXISTS ${jline_license})
  file(COPY_FILE ${jline_license} ${contents}/META-INF/LICENSE.jline)
endif()

# Java 24 and later warn when a class path jar loads a native library unless
# the jar that is run allows it (JEP 472).
file(WRITE ${STAGE_DIR}/manifest
  "Main-Class: ${MAIN_CLASS}\n"
  "Enable-Native-Access: ALL-UNNAMED\n"
  "Implementation-Title: VardelonLink\n"
  "Implementation-Version: ${VERSION}\n")
get_filename_component(output_dir ${OUTPUT_JAR} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
run(${JAR_TOOL} --create --file ${OUTPUT_JAR}.partial --manifest ${STAGE_DIR}/manifest
  -C ${contents} .)
file(RENAME ${OUTPUT_JAR}.partial ${OUTPUT_JAR})
message(STATUS "Packed ${OUTPUT_JAR}")
