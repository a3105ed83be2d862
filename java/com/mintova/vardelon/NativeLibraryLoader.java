package com.mintova.vardelon;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * Finds and loads the native VardelonLink library, once per process. {@link VardelonLink} calls
 * it before its first native method; a program may call {@link #load()} itself to learn early
 * whether the library can be found.
 *
 * <p>The places, in order:
 *
 * <ol>
 *   <li>the file that the system property {@value #PATH_PROPERTY} names, by its absolute path, in
 *       a folder that no other user can change (the same test as for extraction below); when
 *       the property is set, nothing else is tried;
 *   <li>the libraries packed inside this jar for the running operating system and processor,
 *       under {@code com/mintova/vardelon/natives/<os>-<arch>/} ({@code linux-x86_64}, {@code
 *       windows-x86}, {@code windows-x86_64}), read from the jar file itself and extracted to a
 *       new folder that only the current user may open, inside a folder that no other user can
 *       write to ({@value #TMPDIR_PROPERTY} when set, else java.io.tmpdir, else the user's cache
 *       folder), each file checked against the SHA-256 the jar's index gives, and deleted when
 *       the virtual machine exits where the system allows it;
 *   <li>"VardelonLink" on {@code java.library.path}, when the jar carries no libraries for the
 *       running platform, or when {@value #USE_LIBRARY_PATH_PROPERTY}=true. A jar that carries
 *       them but cannot extract them safely does not fall back on its own: the search path takes
 *       LD_LIBRARY_PATH and, through an empty entry, the current folder, where someone else may
 *       have put a library of that name.
 * </ol>
 *
 * <p>With {@value #DEBUG_PROPERTY}=true each step is written to standard error.
 */
public final class NativeLibraryLoader {
  /**
   * System property naming the library file to load by its absolute path, for example {@code
   * /opt/vardelon/libVardelonLink.so}; refused when the file or a folder above it could be
   * changed by another user.
   */
  public static final String PATH_PROPERTY = "vardelon.link.library";

  /**
   * System property naming the folder to extract the packed libraries into, for example {@code
   * /var/lib/app/natives} when java.io.tmpdir is shared with other users or does not let programs
   * run; created for the current user alone when missing, refused when another user could write
   * to it or to a folder above it.
   */
  public static final String TMPDIR_PROPERTY = "vardelon.link.tmpdir";

  /**
   * System property that, when "true", lets the loader look on java.library.path also when the
   * libraries packed for this platform could not be extracted.
   */
  public static final String USE_LIBRARY_PATH_PROPERTY = "vardelon.link.useLibraryPath";

  /** System property that, when "true", makes the loader write each step to standard error. */
  public static final String DEBUG_PROPERTY = "vardelon.link.debug";

  static final String LIBRARY_NAME = "VardelonLink";

  private static final String DEFAULT_ADVICE =
      ". Set -D" + PATH_PROPERTY + "=<file> or add its folder to java.library.path.";

  private static boolean loaded;

  private NativeLibraryLoader() {}

  /**
   * Loads the library unless it is already loaded.
   *
   * @throws UnsatisfiedLinkError when no place holds a library that loads; its message names
   *     every place tried and why each failed
   */
  public static synchronized void load() {
    if (loaded) {
      return;
    }
    String explicitPath = System.getProperty(PATH_PROPERTY);
    if (explicitPath != null && !explicitPath.isEmpty()) {
      loadNamedFile(explicitPath);
    } else {
      loadFromDefaultPlaces();
    }
    loaded = true;
    LoaderTrace.step("loaded");
  }

  private static void loadNamedFile(String named) {
    String why;
    try {
      why = loadIfSafe(Paths.get(named));
    } catch (IOException | InvalidPathException | UnsatisfiedLinkError e) {
      why = e.getMessage();
    }
    if (why != null) {
      throw failure("-D" + PATH_PROPERTY + "=" + named + " (" + why + ")", DEFAULT_ADVICE);
    }
  }

  /** Loads the file the user named, or says why not. */
  private static String loadIfSafe(Path file) throws IOException {
    if (!file.isAbsolute()) {
      return "not an absolute path";
    }
    if (!Files.isRegularFile(file)) {
      return Files.exists(file) ? "not a regular file" : "does not exist";
    }
    // The real path is checked and loaded: a link on the way, which someone else may change, is
    // followed once, here.
    Path real = file.toRealPath();
    String unsafe = ExtractionParent.whyUnsafeToLoad(real);
    if (unsafe != null) {
      return unsafe;
    }
    LoaderTrace.step("loading " + real + " (-D" + PATH_PROPERTY + ")");
    System.load(real.toString());
    return null;
  }

  private static void loadFromDefaultPlaces() {
    List<String> tried = new ArrayList<String>();
    tried.add("-D" + PATH_PROPERTY + " (not set)");
    LoaderTrace.step("-D" + PATH_PROPERTY + " is not set");
    String folder =
        PackedNatives.platformFolder(System.getProperty("os.name"), System.getProperty("os.arch"));
    String where = "this jar";
    boolean packed = true;
    try (NativesSource source = NativesSource.own()) {
      where = source.location;
      // The automation layer first, by its full path: the library then links to it rather than
      // to a file of that name on LD_LIBRARY_PATH.
      for (File file : PackedNatives.extract(source, folder)) {
        loadExtracted(file);
      }
      return;
    } catch (IOException | UnsatisfiedLinkError | InvalidPathException e) {
      packed = !(e instanceof PackedNatives.NotPackedException);
      String why = PackedNatives.packedPath(folder) + " in " + where + " (" + e.getMessage() + ")";
      LoaderTrace.step("failed: " + why);
      tried.add(why);
    }
    if (packed && !Boolean.getBoolean(USE_LIBRARY_PATH_PROPERTY)) {
      tried.add("not java.library.path, as the jar carries the libraries of " + folder);
      throw failure(String.join("; ", tried),
          ". Set -D" + TMPDIR_PROPERTY + "=<folder> to a folder that only you (or root) can write"
              + " to, -D" + PATH_PROPERTY + "=<file>, or -D" + USE_LIBRARY_PATH_PROPERTY
              + "=true to look on java.library.path.");
    }
    String libraryPath = System.getProperty("java.library.path");
    try {
      LoaderTrace.step("loading " + LIBRARY_NAME + " from java.library.path=" + libraryPath);
      System.loadLibrary(LIBRARY_NAME);
      return;
    } catch (UnsatisfiedLinkError | InvalidPathException e) {
      tried.add(System.mapLibraryName(LIBRARY_NAME) + " on java.library.path=" + libraryPath + " ("
          + e.getMessage() + ")");
    }
    throw failure(String.join("; ", tried), DEFAULT_ADVICE);
  }

  private static void loadExtracted(File file) {
    LoaderTrace.step("loading " + file);
    try {
      System.load(file.getAbsolutePath());
    } catch (UnsatisfiedLinkError e) {
      // What the dynamic linker says of a file system mounted noexec.
      if (String.valueOf(e.getMessage()).contains("failed to map segment")) {
        throw new UnsatisfiedLinkError(e.getMessage() + "; the file system of "
            + file.getParentFile().getParent() + " may not let programs run (noexec): set -D"
            + TMPDIR_PROPERTY + "=<folder> to a folder on one that does");
      }
      throw e;
    }
  }

  private static UnsatisfiedLinkError failure(String tried, String advice) {
    return new UnsatisfiedLinkError(
        "Cannot load the VardelonLink native library; tried " + tried + advice);
  }
}
