package com.mintova.vardelon;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.channels.FileChannel;
import java.nio.channels.OverlappingFileLockException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileTime;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * Removes the extraction folders that earlier processes of the same user left behind (a Windows
 * DLL stays locked until its process ends; a killed process deletes nothing). A folder goes only
 * when its name is exactly an {@link ExtractionFolder}'s, it is a folder of the current user that
 * no one else may open (as extraction makes them), it is older than {@link #STALE_AFTER_MILLIS},
 * it is not this process's own, and its lock is free (no running process holds it); of it only
 * the files its own index lists, the index, the process number and the lock are deleted, so a
 * folder that holds anything else stays. A folder that cannot be removed is passed over.
 *
 * <p>The sweep reads at most {@link #MAX_ENTRIES} entries of the parent folder and stops after
 * {@link #MAX_MILLIS}: others may fill a shared temporary folder with look-alike names, and a
 * folder left for a later start costs disk space only.
 */
final class StaleFolders {
  /**
   * Folders younger than this are left alone: the lock of a starting process exists a moment
   * after its folder does.
   */
  static final long STALE_AFTER_MILLIS = TimeUnit.MINUTES.toMillis(10);

  /** The most entries of the parent folder one start reads. */
  static final int MAX_ENTRIES = 4096;

  /** The longest one start spends sweeping: milliseconds as a rule, more on a slow file system. */
  static final long MAX_MILLIS = 1000;

  /** The largest process-number file read. */
  private static final int MAX_PROCESS_BYTES = 32;

  private static final int TYPE_MASK = 0170000;
  private static final int DIRECTORY = 0040000;
  private static final int OTHERS_MAY_OPEN = 0077;

  private StaleFolders() {}

  static void remove(Path parent, Path ours) {
    long staleBefore = System.currentTimeMillis() - STALE_AFTER_MILLIS;
    long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(MAX_MILLIS);
    int read = 0;
    try (DirectoryStream<Path> folders = Files.newDirectoryStream(parent)) {
      Object me = ownerOf(ours);
      for (Path folder : folders) {
        if (++read > MAX_ENTRIES || System.nanoTime() - deadline > 0) {
          LoaderTrace.step("stopped looking for stale folders in " + parent + " after " + (read - 1)
              + " entries");
          return;
        }
        try {
          if (!folder.equals(ours)
              && ExtractionFolder.NAME.matcher(folder.getFileName().toString()).matches()
              && abandonedLooking(folder, me, staleBefore)) {
            removeUnlocked(folder);
          }
        } catch (IOException | RuntimeException e) {
          LoaderTrace.step("left " + folder + " (" + e + ")");
        }
      }
    } catch (IOException | RuntimeException e) {
      // Best effort: a folder left behind costs disk space only.
      LoaderTrace.step("left the folders in " + parent + " (" + e + ")");
    }
  }

  /** The user a folder belongs to: the number where the system has one, else the principal. */
  private static Object ownerOf(Path folder) throws IOException {
    return ExtractionParent.posix()
        ? Files.getAttribute(folder, "unix:uid", LinkOption.NOFOLLOW_LINKS)
        : Files.getOwner(folder, LinkOption.NOFOLLOW_LINKS);
  }

  /**
   * Tells from one look at the folder's own entry whether it may be an abandoned extraction
   * folder: a folder (not a link) of `me`, closed to others where the system says so, and old.
   */
  private static boolean abandonedLooking(Path folder, Object me, long staleBefore)
      throws IOException {
    if (!ExtractionParent.posix()) {
      BasicFileAttributes basic =
          Files.readAttributes(folder, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
      return basic.isDirectory() && basic.lastModifiedTime().toMillis() < staleBefore
          && me.equals(Files.getOwner(folder, LinkOption.NOFOLLOW_LINKS));
    }
    Map<String, Object> unix =
        Files.readAttributes(folder, "unix:uid,mode,lastModifiedTime", LinkOption.NOFOLLOW_LINKS);
    int mode = (Integer) unix.get("mode");
    return (mode & TYPE_MASK) == DIRECTORY && (mode & OTHERS_MAY_OPEN) == 0
        && me.equals(unix.get("uid"))
        && ((FileTime) unix.get("lastModifiedTime")).toMillis() < staleBefore;
  }

  private static void removeUnlocked(Path folder) throws IOException {
    if (ownProcess(folder)) {
      LoaderTrace.step("left " + folder + ": this process's own");
      return;
    }
    Path lock = folder.resolve(ExtractionFolder.LOCK_NAME);
    if (inUse(lock)) {
      LoaderTrace.step("left " + folder + ": a running process holds it");
      return;
    }
    removeListed(folder);
    Files.deleteIfExists(folder.resolve(ExtractionFolder.PROCESS_NAME));
    Files.deleteIfExists(lock);
    Files.deleteIfExists(folder);
    LoaderTrace.step("removed the stale " + folder);
  }

  /**
   * Tells whether this process made the folder, through another copy of these classes: checking
   * its lock would release it.
   */
  private static boolean ownProcess(Path folder) throws IOException {
    Path file = folder.resolve(ExtractionFolder.PROCESS_NAME);
    if (ExtractionFolder.OWN_PROCESS == null || !regularFile(file)) {
      return false;
    }
    byte[] content = new byte[MAX_PROCESS_BYTES];
    int length;
    try (InputStream in = Files.newInputStream(file, LinkOption.NOFOLLOW_LINKS)) {
      length = Math.max(0, in.read(content));
    }
    return new String(content, 0, length, StandardCharsets.US_ASCII)
        .trim()
        .equals(ExtractionFolder.OWN_PROCESS);
  }

  /**
   * Tells whether a regular file is there; anything else under a name of ours (a FIFO would hang
   * whoever opens it) is refused.
   */
  private static boolean regularFile(Path file) throws IOException {
    BasicFileAttributes attributes;
    try {
      attributes = Files.readAttributes(file, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
    } catch (NoSuchFileException e) {
      return false;
    }
    if (!attributes.isRegularFile()) {
      throw new IOException(file + " is not a regular file");
    }
    return true;
  }

  /**
   * Tells whether a process holds the lock. A folder without one was left by a process that ended
   * before it locked it.
   */
  private static boolean inUse(Path lock) throws IOException {
    if (!regularFile(lock)) {
      return false;
    }
    try (FileChannel channel =
             FileChannel.open(lock, StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS)) {
      return channel.tryLock() == null;
    } catch (NoSuchFileException e) {
      return false;
    } catch (OverlappingFileLockException e) {
      return true;
    }
  }

  private static void removeListed(Path folder) throws IOException {
    Path index = folder.resolve(PackedNatives.INDEX_NAME);
    if (!regularFile(index)) {
      return;
    }
    NativesIndex listed;
    try (InputStream stream = Files.newInputStream(index, LinkOption.NOFOLLOW_LINKS)) {
      listed = NativesIndex.read(
          new ByteArrayInputStream(NativesIndex.readCapped(stream, index.toString())),
          index.toString());
    }
    for (NativesIndex.Entry entry : listed.entries) {
      Files.deleteIfExists(folder.resolve(entry.name));
    }
    Files.deleteIfExists(index);
  }
}
