package com.mintova.vardelon;

import java.io.Closeable;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.net.URISyntaxException;
import java.net.URL;
import java.net.URLConnection;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.CodeSource;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * Where the packed files are read from: the jar file or class folder this class was loaded from,
 * opened as a file. A {@code jar:} URL would not do: it splits at the first "!/", so a jar under
 * a folder whose name ends in "!" would be read from a file another user may have made.
 * Only a code source that is no file (a jar nested in another, as some application servers load
 * them) is read through its URL.
 */
abstract class NativesSource implements Closeable {
  /** What is read, for messages: a file's path, or the URL. */
  final String location;

  /** This class's package as a path inside the jar: "com/mintova/vardelon/". */
  static final String PACKAGE_PATH =
      NativesSource.class.getName()
          .substring(0, NativesSource.class.getName().lastIndexOf('.') + 1)
          .replace('.', '/');

  private NativesSource(String location) { this.location = location; }

  /**
   * Opens a packed file by its path relative to this class's package ("natives/..."), or returns
   * null when it is not there.
   */
  abstract InputStream open(String relative) throws IOException;

  @Override
  public void close() throws IOException {}

  /** The source of this class's own code. */
  static NativesSource own() throws IOException {
    CodeSource code = NativesSource.class.getProtectionDomain().getCodeSource();
    URL location = code == null ? null : code.getLocation();
    if (location == null) {
      URL own = NativesSource.class.getResource(NativesSource.class.getSimpleName() + ".class");
      return new UrlSource(own, "", "the class path");
    }
    if (!location.getProtocol().equals("file")) {
      URL root = location.getPath().endsWith("/") ? location : new URL("jar:" + location + "!/");
      return new UrlSource(root, PACKAGE_PATH, location.toString());
    }
    Path path;
    try {
      path = Paths.get(location.toURI());
    } catch (URISyntaxException | IllegalArgumentException e) {
      throw new IOException("cannot name the file of " + location + " (" + e.getMessage() + ")");
    }
    if (Files.isDirectory(path)) {
      return new FolderSource(path);
    }
    return new JarSource(path);
  }

  /** A jar, read through java.util.zip, which reads exactly the file it is given. */
  private static final class JarSource extends NativesSource {
    private final ZipFile jar;

    JarSource(Path path) throws IOException {
      super(path.toString());
      jar = new ZipFile(path.toFile());
    }

    @Override
    InputStream open(String relative) throws IOException {
      ZipEntry found = jar.getEntry(PACKAGE_PATH + relative);
      return found == null || found.isDirectory() ? null : jar.getInputStream(found);
    }

    @Override
    public void close() throws IOException {
      jar.close();
    }
  }

  /** A class folder, as a build or an IDE runs the classes. */
  private static final class FolderSource extends NativesSource {
    private final Path folder;

    FolderSource(Path folder) {
      super(folder.toString());
      this.folder = folder;
    }

    @Override
    InputStream open(String relative) throws IOException {
      Path file = folder.resolve(PACKAGE_PATH + relative);
      if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) {
        return null;
      }
      try {
        return Files.newInputStream(file, LinkOption.NOFOLLOW_LINKS);
      } catch (NoSuchFileException e) {
        return null;
      }
    }
  }

  /** A code source that is no file of its own. */
  private static final class UrlSource extends NativesSource {
    private final URL base;
    private final String prefix;

    UrlSource(URL base, String prefix, String location) {
      super(location);
      this.base = base;
      this.prefix = prefix;
    }

    @Override
    InputStream open(String relative) throws IOException {
      if (base == null) {
        return null;
      }
      try {
        URLConnection connection = new URL(base, prefix + relative).openConnection();
        // A fresh read each time, and nothing left open once the stream is closed.
        connection.setUseCaches(false);
        return connection.getInputStream();
      } catch (FileNotFoundException e) {
        return null;
      }
    }
  }
}
