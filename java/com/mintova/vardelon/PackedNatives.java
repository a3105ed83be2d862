package com.mintova.vardelon;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * The native libraries packed inside the jar, under
 * com/mintova/vardelon/natives/&lt;os&gt;-&lt;arch&gt;/ beside this class: each folder holds the
 * files and their {@link NativesIndex}. They are read from this class's own jar (or class folder,
 * a {@link NativesSource}), never through the class path, so that no other jar can put its files
 * in their place. Extraction
 * puts every file of the running platform's folder into a new {@link ExtractionFolder}, so that the
 * library finds its neighbours beside it.
 */
final class PackedNatives {
  /** Lists the packed files of one platform folder. */
  static final String INDEX_NAME = "index";

  /** Where the platform folders lie, relative to this class's package. */
  static final String NATIVES_FOLDER = "natives/";

  private PackedNatives() {}

  /**
   * The folder of packed libraries for a platform: "linux-x86_64" for ("Linux", "amd64"),
   * "windows-x86" for ("Windows 10", "x86").
   */
  static String platformFolder(String osName, String osArch) {
    String os = osName.toLowerCase(Locale.ROOT);
    if (os.startsWith("windows")) {
      os = "windows";
    } else if (os.startsWith("linux")) {
      os = "linux";
    } else {
      os = os.replaceAll("\\s+", "");
    }
    String arch = osArch.toLowerCase(Locale.ROOT);
    if (arch.equals("amd64") || arch.equals("x86_64") || arch.equals("x64")) {
      arch = "x86_64";
    } else if (arch.matches("i[3-6]86|x86")) {
      arch = "x86";
    }
    return os + "-" + arch;
  }

  /** The packed folder of a platform as the jar names it, for messages. */
  static String packedPath(String platformFolder) {
    return NativesSource.PACKAGE_PATH + NATIVES_FOLDER + platformFolder + "/";
  }

  /**
   * Extracts every file of a packed platform folder into a new {@link ExtractionFolder} and
   * returns them in the order to load them: the others as the index lists them, the VardelonLink
   * library last. Loading each by its full path leaves no search path a say in which file the
   * library links to.
   *
   * @throws NotPackedException when this jar carries no libraries for the platform
   * @throws IOException saying why, when the index is damaged, no safe folder is at hand, or a
   *     file cannot be extracted whole and unchanged
   */
  static List<File> extract(NativesSource source, String platformFolder) throws IOException {
    String folder = NATIVES_FOLDER + platformFolder + "/";
    String indexPath = "/" + packedPath(platformFolder) + INDEX_NAME;
    byte[] indexBytes;
    try (InputStream stream = source.open(folder + INDEX_NAME)) {
      if (stream == null) {
        throw new NotPackedException();
      }
      indexBytes = NativesIndex.readCapped(stream, indexPath);
    }
    NativesIndex index = NativesIndex.read(new ByteArrayInputStream(indexBytes), indexPath);
    String libraryName = System.mapLibraryName(NativeLibraryLoader.LIBRARY_NAME);
    if (index.find(libraryName) == null) {
      throw new IOException("the index lists no " + libraryName);
    }
    ExtractionFolder target = ExtractionFolder.create(ExtractionParent.choose(), indexBytes);
    LoaderTrace.step("extracting " + packedPath(platformFolder) + " of " + source.location
        + " into " + target.path);
    List<File> files = new ArrayList<File>();
    File library = null;
    for (NativesIndex.Entry entry : index.entries) {
      InputStream stream = source.open(folder + entry.name);
      if (stream == null) {
        throw new IOException("/" + packedPath(platformFolder) + entry.name
            + " is listed in the index but not packed");
      }
      File file = extractFile(stream, target.path.resolve(entry.name), entry);
      if (entry.name.equals(libraryName)) {
        library = file;
      } else {
        files.add(file);
      }
    }
    files.add(library);
    return files;
  }

  /** The jar holds no libraries for the running platform. */
  static final class NotPackedException extends IOException {
    private static final long serialVersionUID = 1L;

    NotPackedException() { super("not packed for this platform"); }
  }

  /**
   * Writes one packed file, read-only for its owner, and checks what landed on disk against the
   * index once it is closed: in a folder that no one else can write to, the checked file is the
   * one that loads. A file longer than the index says is not read to its end: one byte more tells.
   */
  private static File extractFile(InputStream stream, Path target, NativesIndex.Entry entry)
      throws IOException {
    // Registered after the folder, so deleted before it.
    ExtractionFolder.register(target);
    long copied = 0;
    try (InputStream in = stream;
         OutputStream out = Files.newOutputStream(
             ExtractionFolder.createOwnerOnlyFile(target), StandardOpenOption.WRITE)) {
      byte[] buffer = new byte[64 * 1024];
      long limit = entry.size + 1;
      while (copied < limit) {
        int read = in.read(buffer, 0, (int) Math.min(buffer.length, limit - copied));
        if (read < 0) {
          break;
        }
        out.write(buffer, 0, read);
        copied += read;
      }
    }
    ExtractionFolder.makeReadOnly(target);
    if (copied > entry.size) {
      throw new IOException(
          target.getFileName() + " is longer than the " + entry.size + " bytes the index says");
    }
    if (copied != entry.size || Files.size(target) != entry.size) {
      throw new IOException("extracted " + copied + " bytes of " + target.getFileName()
          + ", the index says " + entry.size);
    }
    String sha256 = sha256(target);
    if (!sha256.equals(entry.sha256)) {
      throw new IOException("the SHA-256 of the extracted " + target.getFileName() + " is " + sha256
          + ", the index says " + entry.sha256);
    }
    LoaderTrace.step(
        "extracted " + target + " (" + entry.size + " bytes, SHA-256 " + sha256 + " as listed)");
    return target.toFile();
  }

  private static String sha256(Path file) throws IOException {
    MessageDigest digest;
    try {
      digest = MessageDigest.getInstance("SHA-256");
    } catch (NoSuchAlgorithmException e) {
      throw new IOException("this JVM offers no SHA-256", e);
    }
    try (InputStream in = Files.newInputStream(file, LinkOption.NOFOLLOW_LINKS)) {
      byte[] buffer = new byte[64 * 1024];
      for (int read = in.read(buffer); read >= 0; read = in.read(buffer)) {
        digest.update(buffer, 0, read);
      }
    }
    StringBuilder hex = new StringBuilder();
    for (byte b : digest.digest()) {
      hex.append(String.format("%02x", b & 0xff));
    }
    return hex.toString();
  }
}
