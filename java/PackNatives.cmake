# Makes the shipped jar: the compiled classes plus native libraries under
# com/mintova/vardelon/natives/<os>-<arch>/ (inside the package, so that no other
# jar on the class path can shadow them), each folder with an index of
# "size sha256 name" lines that the loader reads to extract and check the files.
# Run with cmake -P:
#   -DCLASSES_JAR=<jar> -DOUTPUT_JAR=<jar> -DJAR_TOOL=<jar executable>
#   -DSTAGE_DIR=<scratch folder> -DNATIVES=<folder>=<file>;<folder>=<file>...
#   -DMODULE_DIR=<folder holding module-info.class>, which goes under
#   META-INF/versions/9 of a multi-release jar
# Files of one folder are listed in the order given, which is the order the
# loader loads them in: the automation layer before the VardelonLink library.
foreach(variable CLASSES_JAR OUTPUT_JAR JAR_TOOL STAGE_DIR NATIVES MODULE_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "PackNatives.cmake needs -D${variable}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/RunChecked.cmake)

set(package_path com/mintova/vardelon)
file(REMOVE_RECURSE ${STAGE_DIR})
set(natives_dir ${STAGE_DIR}/${package_path}/natives)
set(folders)
foreach(native IN LISTS NATIVES)
  string(REGEX MATCH "^([^=]+)=(.+)$" matched "${native}")
  if(NOT matched)
    message(FATAL_ERROR "not <folder>=<file>: ${native}")
  endif()
  set(folder ${CMAKE_MATCH_1})
  set(file ${CMAKE_MATCH_2})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no native library to pack at ${file}")
  endif()
  get_filename_component(name ${file} NAME)
  file(SIZE ${file} size)
  file(SHA256 ${file} sha256)
  file(COPY ${file} DESTINATION ${natives_dir}/${folder})
  file(APPEND ${natives_dir}/${folder}/index "${size} ${sha256} ${name}\n")
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)

get_filename_component(output_dir ${OUTPUT_JAR} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
file(COPY_FILE ${CLASSES_JAR} ${OUTPUT_JAR}.partial)
run(${JAR_TOOL} --update --file ${OUTPUT_JAR}.partial -C ${STAGE_DIR} ${package_path}/natives
  --release 9 -C ${MODULE_DIR} module-info.class)
file(RENAME ${OUTPUT_JAR}.partial ${OUTPUT_JAR})
message(STATUS "Packed ${folders} into ${OUTPUT_JAR}")
