package com.mintova.vardelon;

import java.io.File;
import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.regex.Pattern;

/**
 * The folder one process extracts into: a new "vardelon-link-" folder with sixteen random hex
 * digits, which only its owner can open, deleted with its files when the virtual machine exits
 * where the system allows it. It holds a copy of the index, which tells {@link StaleFolders} what
 * to delete, a lock file locked for as long as the virtual machine lives, which tells it to
 * keep away, and the number of the process that made it: a record lock belongs to the process,
 * and a check of the lock by another copy of these classes in the same process (a second class
 * loader) would release it on closing the file, so such a copy must know the folder as its own
 * without opening the lock.
 */
final class ExtractionFolder {
  static final Pattern NAME = Pattern.compile("vardelon-link-[0-9a-f]{16}");
  static final String LOCK_NAME = "lock";
  static final String PROCESS_NAME = "process";

  /** This process's number where the system names it (Linux's /proc/self), else null. */
  static final String OWN_PROCESS = ownProcess();

  private static final String PREFIX = "vardelon-link-";
  private static final SecureRandom RANDOM = new SecureRandom();
  /** The open lock channels: closing one would release its lock. */
  private static final List<FileChannel> HELD = new ArrayList<FileChannel>();

  final Path path;

  private ExtractionFolder(Path path) { this.path = path; }

  /**
   * Makes a new folder in `parent`, locks it, writes the index into it and removes stale folders
   * of earlier processes beside it.
   */
  static ExtractionFolder create(Path parent, byte[] index) throws IOException {
    Path folder = createUniqueFolder(parent);
    folder.toFile().deleteOnExit();
    if (OWN_PROCESS != null) {
      writeOwnerOnly(
          folder.resolve(PROCESS_NAME), (OWN_PROCESS + "\n").getBytes(StandardCharsets.US_ASCII));
    }
    Path lock = folder.resolve(LOCK_NAME);
    // Registered after the folder, so deleted before it.
    register(lock);
    FileChannel channel = FileChannel.open(createOwnerOnlyFile(lock), StandardOpenOption.WRITE);
    synchronized (HELD) {
      HELD.add(channel);
    }
    channel.lock();
    writeOwnerOnly(folder.resolve(PackedNatives.INDEX_NAME), index);
    StaleFolders.remove(parent, folder);
    return new ExtractionFolder(folder);
  }

  private static void writeOwnerOnly(Path file, byte[] content) throws IOException {
    register(file);
    Files.write(createOwnerOnlyFile(file), content, StandardOpenOption.WRITE);
    makeReadOnly(file);
  }

  private static String ownProcess() {
    try {
      String self = Files.readSymbolicLink(Paths.get("/proc/self")).toString();
      return self.matches("\\d{1,10}") ? self : null;
    } catch (IOException | RuntimeException e) {
      return null;
    }
  }

  /** Registers a file of the folder for deletion when the virtual machine exits. */
  static void register(Path file) { file.toFile().deleteOnExit(); }

  private static Path createUniqueFolder(Path parent) throws IOException {
    while (true) {
      Path folder = parent.resolve(String.format("%s%016x", PREFIX, RANDOM.nextLong()));
      try {
        if (!ExtractionParent.posix()) {
          return ownerOnly(Files.createDirectory(folder));
        }
        Files.createDirectory(folder, permissions("rwx------"));
      } catch (FileAlreadyExistsException e) {
        continue;
      }
      // The umask may have taken bits away; set them exactly.
      Files.setPosixFilePermissions(folder, PosixFilePermissions.fromString("rwx------"));
      return folder;
    }
  }

  /**
   * A new empty file that only its owner can read and write, whatever the umask; it must not
   * exist yet.
   */
  static Path createOwnerOnlyFile(Path file) throws IOException {
    if (!ExtractionParent.posix()) {
      return ownerOnly(Files.createFile(file));
    }
    Files.createFile(file, permissions("rw-------"));
    Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("rw-------"));
    return file;
  }

  /** Leaves a written file readable by its owner alone. */
  static void makeReadOnly(Path file) throws IOException {
    if (ExtractionParent.posix()) {
      Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("r--------"));
    } else {
      file.toFile().setWritable(false, false);
    }
  }

  private static FileAttribute<Set<PosixFilePermission>> permissions(String permissions) {
    return PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString(permissions));
  }

  /** Without POSIX permissions (Windows): narrowed as far as the system lets us. */
  private static Path ownerOnly(Path path) {
    File file = path.toFile();
    file.setReadable(false, false);
    file.setReadable(true, true);
    file.setWritable(false, false);
    file.setWritable(true, true);
    return path;
  }
}
