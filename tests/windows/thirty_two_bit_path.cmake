# Decides whether 32-bit programs run here: sets VARDELON_WINE32_RUNS and
# VARDELON_32BIT_PATH, the one line that says which path the build takes.
# Wine's 32-bit loader is itself a 32-bit program: running it is the probe.
# VARDELON_NO_32BIT=1 in the environment takes the other path on purpose, as
# scripts/install-deps.sh does, so that one machine can check both.
set(VARDELON_WINE32_RUNS FALSE)
set(x86_checks "layer_matches_windows_x86 and windows_library_under_wine_x86")
if("$ENV{VARDELON_NO_32BIT}" STREQUAL "1")
  set(reason "VARDELON_NO_32BIT=1 is set")
elseif(NOT WINE32)
  set(reason "wine32 is not installed")
else()
  execute_process(COMMAND ${WINE32} --version RESULT_VARIABLE wine32_result
                  OUTPUT_QUIET ERROR_QUIET)
  if(wine32_result EQUAL 0)
    set(VARDELON_WINE32_RUNS TRUE)
  else()
    set(reason "wine32 does not run: the kernel runs no 32-bit programs")
  endif()
endif()

if(VARDELON_WINE32_RUNS)
  set(VARDELON_32BIT_PATH "32-bit path: on, under wine32 (${x86_checks} are added)")
else()
  set(VARDELON_32BIT_PATH
      "32-bit path: off, ${reason} (the x86 DLL is checked by windows_exports alone)")
endif()
