# check_version_resource(<file> <version>): the Windows module carries the
# version resource of cmake/version.rc.in: file and product version
# <version>.0 in its fixed part, and as text the product name, a description,
# <version>, and the company and copyright as the jar's manifest names its vendor. Read from the file's bytes, as GetFileVersionInfo reads them.
# Included by CheckWindowsExports.cmake.

# utf16_hex(<variable> <text>): the hex digits of <text> in UTF-16LE (ASCII only).
function(utf16_hex variable text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${variable} ${hex} PARENT_SCOPE)
endfunction()

# le32(<variable> <hex> <offset>): the little-endian 32-bit number at hex digit <offset>.
function(le32 variable hex offset)
  string(SUBSTRING "${hex}" ${offset} 8 digits)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" digits "${digits}")
  math(EXPR number "0x${digits}")
  set(${variable} ${number} PARENT_SCOPE)
endfunction()

# resource_text(<variable> <resource> <key>): the text of one StringFileInfo
# value: the key, its zero, padding to 32 bits, the text and its zero.
function(resource_text variable resource key)
  utf16_hex(key_hex "${key}")
  string(REGEX MATCH "${key_hex}0000(0000)?(([2-7][0-9a-f]00)+)0000" matched "${resource}")
  if(NOT matched)
    set(${variable} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "(..)00" "\\1" ascii_hex "${CMAKE_MATCH_2}")
  set(text "")
  while(ascii_hex)
    string(SUBSTRING "${ascii_hex}" 0 2 code)
    string(SUBSTRING "${ascii_hex}" 2 -1 ascii_hex)
    math(EXPR code "0x${code}")
    string(ASCII ${code} character)
    string(APPEND text "${character}")
  endwhile()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(check_version_resource file version)
  file(READ ${file} bytes HEX)
  utf16_hex(root "VS_VERSION_INFO")
  string(FIND "${bytes}" "${root}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: no version resource")
  endif()
  string(SUBSTRING "${bytes}" ${at} 4096 resource)

  # VS_FIXEDFILEINFO: the signature 0xFEEF04BD, the structure's version, then
  # the file and the product version, each as two 32-bit halves.
  string(FIND "${resource}" "bd04effe" fixed)
  if(fixed EQUAL -1)
    message(FATAL_ERROR "${file}: the version resource has no fixed part")
  endif()
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" parts "${version}")
  math(EXPR expected_high "(${CMAKE_MATCH_1} << 16) | ${CMAKE_MATCH_2}")
  math(EXPR expected_low "${CMAKE_MATCH_3} << 16")
  foreach(field file:16 product:32)
    string(REPLACE ":" ";" field "${field}")
    list(GET field 0 name)
    list(GET field 1 offset)
    math(EXPR high_at "${fixed} + ${offset}")
    math(EXPR low_at "${fixed} + ${offset} + 8")
    le32(high "${resource}" ${high_at})
    le32(low "${resource}" ${low_at})
    if(NOT high EQUAL expected_high OR NOT low EQUAL expected_low)
      math(EXPR major "${high} >> 16")
      math(EXPR minor "${high} & 0xffff")
      math(EXPR patch "${low} >> 16")
      math(EXPR build "${low} & 0xffff")
      message(FATAL_ERROR "${file}: fixed ${name} version ${major}.${minor}.${patch}.${build}, "
                          "expected ${version}.0")
    endif()
  endforeach()

  foreach(key ProductName FileVersion ProductVersion FileDescription OriginalFilename CompanyName
              LegalCopyright)
    resource_text(${key} "${resource}" ${key})
  endforeach()
  get_filename_component(name ${file} NAME)
  foreach(expected "ProductName=VardelonLink" "FileVersion=${version}"
                   "ProductVersion=${version}" "OriginalFilename=${name}"
                   "CompanyName=Mintova" "LegalCopyright=Copyright (C) Mintova, Apache License 2.0")
    string(REGEX MATCH "^([^=]+)=(.*)$" pair "${expected}")
    if(NOT "${${CMAKE_MATCH_1}}" STREQUAL "${CMAKE_MATCH_2}")
      message(FATAL_ERROR "${file}: ${CMAKE_MATCH_1} is \"${${CMAKE_MATCH_1}}\", "
                          "expected \"${CMAKE_MATCH_2}\"")
    endif()
  endforeach()
  if(FileDescription STREQUAL "")
    message(FATAL_ERROR "${file}: the version resource has no FileDescription")
  endif()
  message(STATUS "${name}: version ${FileVersion}, \"${FileDescription}\"")
endfunction()
