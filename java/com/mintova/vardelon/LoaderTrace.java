package com.mintova.vardelon;

/**
 * The loader's account of its steps on standard error, one line each, when the system property
 * {@value NativeLibraryLoader#DEBUG_PROPERTY} is "true"; silent otherwise.
 */
final class LoaderTrace {
  private LoaderTrace() {}

  static boolean enabled() { return Boolean.getBoolean(NativeLibraryLoader.DEBUG_PROPERTY); }

  static void step(String what) {
    if (enabled()) {
      System.err.println("vardelon.link: " + what);
    }
  }
}
