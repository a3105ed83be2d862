# vardelon_static_runtime(<target>...): links the C++ runtime into a Linux
# shared library that ships, so that the system's glibc (VARDELON_GLIBC_BASELINE
# says which) and libgcc_s are all it needs. The runtime's symbols stay inside
# the library: a JVM or a program that loads its own libstdc++ keeps it.
# libgcc_s stays shared: its static twin's unwinder calls glibc 2.35's
# _dl_find_object, and libgcc_s.so.1 (GCC_3.0 to GCC_4.2.0 here) is on every
# glibc system.
# The Windows DLLs link their runtime statically already; the sanitizer and
# fuzz presets turn this off, their runtimes expect the shared libstdc++.
option(VARDELON_STATIC_RUNTIME "Link libstdc++ and libgcc into the Linux natives" ON)

function(vardelon_static_runtime)
  if(WIN32 OR NOT VARDELON_STATIC_RUNTIME)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    # Only what the library reaches of the runtime: its stream and locale machinery alone
    # would otherwise double the stripped layer (1.34 MB, 774 kB with the unused parts dropped).
    target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--exclude-libs,ALL -Wl,--gc-sections)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/runtime/arc4random.cpp)
  endforeach()
endfunction()
