package com.mintova.vardelon;

import java.io.IOException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;

/**
 * Where the extraction folders go. Another local user who may rename or replace anything on the
 * way to a loaded library could make this process run their code, so a folder qualifies only when
 * it and every folder above it belongs to root or to the current user, and none of them lets
 * anyone else write in it unless it is sticky (where others may add entries but not rename or
 * delete ours). In order: {@value NativeLibraryLoader#TMPDIR_PROPERTY} when set (and nothing
 * else), java.io.tmpdir, then the user's own cache folder, vardelon-link under $XDG_CACHE_HOME or
 * ~/.cache.
 */
final class ExtractionParent {
  private static final int WRITABLE_BY_OTHERS = 0022;
  private static final int STICKY = 01000;

  private ExtractionParent() {}

  static boolean posix() {
    return FileSystems.getDefault().supportedFileAttributeViews().contains("unix");
  }

  /**
   * The folder to extract into, as its real path: a link on the way, which someone else may own
   * and change, is followed once, here, and never again.
   *
   * @throws IOException naming each folder tried, why it does not qualify, and the property to set
   */
  static Path choose() throws IOException {
    String chosen = System.getProperty(NativeLibraryLoader.TMPDIR_PROPERTY);
    if (chosen != null && !chosen.isEmpty()) {
      Path folder = Paths.get(chosen).toAbsolutePath();
      createPrivately(folder);
      Verdict verdict = examine(folder);
      if (verdict.why != null) {
        throw new IOException("-D" + NativeLibraryLoader.TMPDIR_PROPERTY + "=" + folder
            + " is not safe to extract into: " + verdict.why);
      }
      return qualified(verdict.real, "-D" + NativeLibraryLoader.TMPDIR_PROPERTY);
    }
    Path temporary = Paths.get(System.getProperty("java.io.tmpdir")).toAbsolutePath();
    Verdict temporaryVerdict = examine(temporary);
    if (temporaryVerdict.why == null) {
      return qualified(temporaryVerdict.real, "java.io.tmpdir");
    }
    LoaderTrace.step(
        "not extracting into java.io.tmpdir=" + temporary + ": " + temporaryVerdict.why);
    Path cache = userCache();
    Verdict cacheVerdict;
    try {
      createPrivately(cache);
      cacheVerdict = examine(cache);
    } catch (IOException e) {
      cacheVerdict = new Verdict(null, "cannot be created (" + e.getMessage() + ")");
    }
    if (cacheVerdict.why == null) {
      return qualified(cacheVerdict.real, "the user's cache folder");
    }
    throw new IOException("no safe folder to extract into: java.io.tmpdir=" + temporary + " "
        + temporaryVerdict.why + ", and " + cache + " " + cacheVerdict.why + "; set -D"
        + NativeLibraryLoader.TMPDIR_PROPERTY
        + "=<folder> to a folder that only you (or root) can write to");
  }

  private static Path qualified(Path folder, String source) {
    LoaderTrace.step("extracting under " + folder + " (" + source + ")");
    return folder;
  }

  private static Path userCache() {
    String cacheHome = System.getenv("XDG_CACHE_HOME");
    Path base = cacheHome != null && Paths.get(cacheHome).isAbsolute()
        ? Paths.get(cacheHome)
        : Paths.get(System.getProperty("user.home"), ".cache");
    return base.resolve("vardelon-link");
  }

  /** Creates a missing folder (and those above it) for the owner alone, whatever the umask. */
  private static void createPrivately(Path folder) throws IOException {
    if (!Files.exists(folder) && posix()) {
      Files.createDirectories(folder,
          PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
    }
  }

  /**
   * Why a library file the user named, given by its real path, may not be loaded, or null:
   * another user could replace it, or rename or replace something on the way to it, as {@link
   * #examine} tells of folders.
   */
  static String whyUnsafeToLoad(Path real) throws IOException {
    String folder = examine(real.getParent()).why;
    if (folder != null) {
      return "not safe to load: its folder " + real.getParent() + " " + folder;
    }
    if (posix()) {
      int owner = (Integer) Files.getAttribute(real, "unix:uid");
      int mode = (Integer) Files.getAttribute(real, "unix:mode");
      if (owner != 0 && owner != currentUid()) {
        return "not safe to load: belongs to another user";
      }
      if ((mode & WRITABLE_BY_OTHERS) != 0) {
        return "not safe to load: writable by other users";
      }
    }
    return null;
  }

  /** A folder examined: its real path, and why it may not hold extraction folders, or null. */
  private static final class Verdict {
    final Path real;
    final String why;

    Verdict(Path real, String why) {
      this.real = real;
      this.why = why;
    }
  }

  /**
   * Examines a folder: it may hold extraction folders when neither it nor a folder above it lets
   * another user rename or replace what it holds. Without POSIX file attributes (Windows) the
   * folders are the user's own.
   */
  static Verdict examine(Path folder) throws IOException {
    Path real;
    try {
      real = folder.toRealPath();
    } catch (IOException e) {
      return new Verdict(null, "does not exist");
    }
    if (!Files.isDirectory(real)) {
      return new Verdict(null, "is not a folder");
    }
    if (!posix()) {
      return new Verdict(real, null);
    }
    int me = currentUid();
    for (Path step = real; step != null; step = step.getParent()) {
      int owner = (Integer) Files.getAttribute(step, "unix:uid", LinkOption.NOFOLLOW_LINKS);
      int mode = (Integer) Files.getAttribute(step, "unix:mode", LinkOption.NOFOLLOW_LINKS);
      String where = step.equals(real) ? "" : " (through " + step + ")";
      if (owner != 0 && owner != me) {
        return new Verdict(null, "belongs to another user" + where);
      }
      if ((mode & WRITABLE_BY_OTHERS) != 0 && (mode & STICKY) == 0) {
        return new Verdict(null, "is writable by other users" + where);
      }
    }
    return new Verdict(real, null);
  }

  /**
   * The user the process runs as: the owner of its own /proc entry where there is one (Linux),
   * else the owner of the home folder.
   */
  static int currentUid() throws IOException {
    Path self = Paths.get("/proc/self");
    Path probe = Files.exists(self) ? self : Paths.get(System.getProperty("user.home"));
    return (Integer) Files.getAttribute(probe, "unix:uid");
  }
}
