package com.mintova.vardelon;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.LinkedHashSet;
import java.util.Set;

/**
 * Loads the native library in a fresh JVM, which the loader tests start. Prints "loaded", then,
 * for each VardelonLink file the process has mapped (the library and the automation layer), its
 * path, its folder's permissions and its own; or the loader's error message, and exits with 3.
 * With the argument "hold" it then prints "holding" and keeps running until its standard input
 * ends. Each system property "vardelon.test.set.NAME" sets NAME before loading, its value's
 * "\\uXXXX" turned into characters: a command line under the C locale cannot carry them.
 */
public final class LoaderProbe {
  private LoaderProbe() {}

  public static void main(String[] args) throws IOException {
    String prefix = "vardelon.test.set.";
    for (String name : System.getProperties().stringPropertyNames()) {
      if (name.startsWith(prefix)) {
        System.setProperty(name.substring(prefix.length()), unescape(System.getProperty(name)));
      }
    }
    try {
      NativeLibraryLoader.load();
    } catch (UnsatisfiedLinkError e) {
      System.out.println(e.getMessage());
      System.exit(3);
    }
    System.out.println("loaded");
    for (Path file : mappedLibraries()) {
      System.out.println(file + " " + permissions(file.getParent()) + " " + permissions(file));
    }
    if (args.length > 0 && args[0].equals("hold")) {
      System.out.println("holding");
      System.out.flush();
      while (System.in.read() >= 0) {
        // Until the test closes the stream.
      }
    }
  }

  private static String unescape(String value) {
    StringBuilder out = new StringBuilder();
    for (int i = 0; i < value.length(); i++) {
      if (value.startsWith("\\u", i) && i + 6 <= value.length()) {
        out.append((char) Integer.parseInt(value.substring(i + 2, i + 6), 16));
        i += 5;
      } else {
        out.append(value.charAt(i));
      }
    }
    return out.toString();
  }

  private static String permissions(Path path) throws IOException {
    return PosixFilePermissions.toString(Files.getPosixFilePermissions(path));
  }

  /** The library files this process has mapped, from the kernel's own list. */
  private static Set<Path> mappedLibraries() throws IOException {
    Set<Path> files = new LinkedHashSet<>();
    for (String line : Files.readAllLines(Paths.get("/proc/self/maps"))) {
      int slash = line.indexOf('/');
      if (slash >= 0 && line.matches(".*/lib(VardelonLink|portable_automation)\\.so$")) {
        files.add(Paths.get(line.substring(slash)));
      }
    }
    return files;
  }
}
