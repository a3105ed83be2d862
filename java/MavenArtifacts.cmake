# The jar as Maven publishes it, in <build>/maven: vardelon-link-<version>.jar
# (the shipped jar), its pom, and the -sources and -javadoc jars of the same
# classes, each with the licence in META-INF. scripts/maven-install.sh
# installs them; scripts/release.sh copies them into dist/. Included by
# CMakeLists.txt after the shipped jar.
set(maven_dir ${CMAKE_BINARY_DIR}/maven)
set(maven_base ${maven_dir}/vardelon-link-${PROJECT_VERSION})
# The addresses go in only when the build names both (top CMakeLists.txt).
set(pom_addresses "")
if(VARDELON_HOME_URL AND VARDELON_SCM_URL)
  string(CONCAT pom_addresses
    "  <url>${VARDELON_HOME_URL}</url>\n\n"
    "  <scm>\n"
    "    <url>${VARDELON_SCM_URL}</url>\n"
    "    <connection>scm:git:${VARDELON_SCM_URL}</connection>\n"
    "    <developerConnection>scm:git:${VARDELON_SCM_URL}</developerConnection>\n"
    "    <tag>v${PROJECT_VERSION}</tag>\n"
    "  </scm>\n\n")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/maven/pom.xml.in ${maven_base}.pom @ONLY)
# What a user holding these files alone needs to install them: the script, and the settings
# that let Maven run offline on the plugins Debian packages.
configure_file(${PROJECT_SOURCE_DIR}/scripts/maven-install.sh ${maven_dir}/maven-install.sh COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/maven/maven-settings-debian.xml
  ${maven_dir}/maven-settings-debian.xml COPYONLY)
set(legal_dir ${CMAKE_CURRENT_BINARY_DIR}/legal)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${legal_dir}/META-INF/LICENSE COPYONLY)

add_custom_command(
  OUTPUT ${maven_base}.jar
  COMMAND ${CMAKE_COMMAND} -E copy ${VARDELON_LINK_JAR} ${maven_base}.jar
  DEPENDS ${VARDELON_LINK_JAR}
  VERBATIM)

# The sources as the jar's classes were compiled from.
add_custom_command(
  OUTPUT ${maven_base}-sources.jar
  COMMAND ${Java_JAR_EXECUTABLE} --create --file ${maven_base}-sources.jar
    -C ${legal_dir} META-INF -C module module-info.java ${vardelon_java_sources}
    -C ${generated_java_dir} ${library_version_java}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  DEPENDS ${vardelon_java_sources} ${legal_dir}/META-INF/LICENSE
  VERBATIM)

set(javadoc_dir ${CMAKE_CURRENT_BINARY_DIR}/maven-javadoc)
add_custom_command(
  OUTPUT ${maven_base}-javadoc.jar
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${javadoc_dir}
  COMMAND ${Java_JAVADOC_EXECUTABLE} -quiet -notimestamp -encoding UTF-8 --release 8
    -doctitle "VardelonLink ${PROJECT_VERSION}" -d ${javadoc_dir} ${vardelon_java_sources}
    ${generated_java_dir}/${library_version_java}
  COMMAND ${Java_JAR_EXECUTABLE} --create --file ${maven_base}-javadoc.jar
    -C ${legal_dir} META-INF -C ${javadoc_dir} .
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  DEPENDS ${vardelon_java_sources} ${legal_dir}/META-INF/LICENSE
  COMMENT "Writing the Javadoc jar"
  VERBATIM)

add_custom_target(vardelon_maven_artifacts ALL
  DEPENDS ${maven_base}.jar ${maven_base}-sources.jar ${maven_base}-javadoc.jar)
# The shipped jar is made by its own target only, never a second time here.
add_dependencies(vardelon_maven_artifacts vardelon_link_packed_jar)
