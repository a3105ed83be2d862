package com.mintova.vardelon;

import java.io.IOException;
import java.io.InputStream;
import java.nio.channels.FileChannel;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.concurrent.TimeUnit;

/**
 * Removes the extraction folders that earlier processes of the same user left behind (a Windows
 * DLL stays locked until its process ends; a killed process deletes nothing). A folder goes only
 * when its name is exactly an {@link ExtractionFolder}'s, it is no link, its lock is free (no
 * running process holds it) and it is older than {@link #STALE_AFTER_MILLIS}; of it only the
 * files its own index lists, the index and the lock are deleted, so a folder that holds anything
 * else stays. A folder that cannot be removed is passed over.
 */
final class StaleFolders {
  /**
   * Folders younger than this are left alone: the lock of a starting process exists a moment
   * after its folder does.
   */
  static final long STALE_AFTER_MILLIS = TimeUnit.MINUTES.toMillis(10);

  private StaleFolders() {}

  static void remove(Path parent, Path ours) {
    long staleBefore = System.currentTimeMillis() - STALE_AFTER_MILLIS;
    try (DirectoryStream<Path> folders = Files.newDirectoryStream(parent)) {
      Object owner = Files.getAttribute(ours, "owner:owner", LinkOption.NOFOLLOW_LINKS);
      for (Path folder : folders) {
        try {
          if (!folder.equals(ours)
              && ExtractionFolder.NAME.matcher(folder.getFileName().toString()).matches()
              && Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)
              && owner.equals(Files.getAttribute(folder, "owner:owner", LinkOption.NOFOLLOW_LINKS))
              && Files.getLastModifiedTime(folder, LinkOption.NOFOLLOW_LINKS).toMillis()
                  < staleBefore) {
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

  private static void removeUnlocked(Path folder) throws IOException {
    Path lock = folder.resolve(ExtractionFolder.LOCK_NAME);
    if (inUse(lock)) {
      LoaderTrace.step("left " + folder + ": a running process holds it");
      return;
    }
    removeListed(folder);
    Files.deleteIfExists(lock);
    Files.deleteIfExists(folder);
    LoaderTrace.step("removed the stale " + folder);
  }

  /**
   * Tells whether a process holds the lock. A folder without one was left by a process that ended
   * before it locked it.
   */
  private static boolean inUse(Path lock) throws IOException {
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
    if (!Files.exists(index, LinkOption.NOFOLLOW_LINKS)) {
      return;
    }
    NativesIndex listed;
    try (InputStream stream = Files.newInputStream(index, LinkOption.NOFOLLOW_LINKS)) {
      listed = NativesIndex.read(stream, index.toString());
    }
    for (NativesIndex.Entry entry : listed.entries) {
      Files.deleteIfExists(folder.resolve(entry.name));
    }
    Files.deleteIfExists(index);
  }
}
