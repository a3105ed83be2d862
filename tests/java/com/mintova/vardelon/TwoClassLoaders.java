package com.mintova.vardelon;

import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;

/**
 * Loads the library through two class loaders of the given jar in one JVM, as two applications
 * of one server may: prints "first loaded", waits for a line on standard input, loads again,
 * prints "second loaded", and keeps running until its standard input ends.
 */
public final class TwoClassLoaders {
  private TwoClassLoaders() {}

  public static void main(String[] args) throws Exception {
    URL jar = Paths.get(args[0]).toUri().toURL();
    URLClassLoader first = loadThrough(jar);
    System.out.println("first loaded");
    System.out.flush();
    awaitLine();
    URLClassLoader second = loadThrough(jar);
    System.out.println("second loaded");
    System.out.flush();
    while (System.in.read() >= 0) {
      // Until the test closes the stream; both loaders stay alive until then.
    }
    first.close();
    second.close();
  }

  private static URLClassLoader loadThrough(URL jar) throws Exception {
    URLClassLoader loader =
        new URLClassLoader(new URL[] {jar}, ClassLoader.getPlatformClassLoader());
    loader.loadClass("com.mintova.vardelon.NativeLibraryLoader").getMethod("load").invoke(null);
    return loader;
  }

  private static void awaitLine() throws IOException {
    for (int c = System.in.read(); c >= 0 && c != '\n'; c = System.in.read()) {
      // Up to the end of the line.
    }
  }
}
