import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.time.LocalDateTime;
import java.time.ZoneOffset;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;

/**
 * Rewrites zip files (jars too) so that the same contents give the same bytes: entries in name
 * order (a jar's META-INF/ and manifest first, where readers look for them), each stamped with
 * one time, no extra fields or comments. Run with Java's source launcher:
 *
 * <pre>java scripts/release/ReproducibleZip.java &lt;epoch seconds&gt; &lt;zip&gt;...</pre>
 */
public final class ReproducibleZip {
  private ReproducibleZip() {}

  public static void main(String[] args) throws IOException {
    LocalDateTime stamp = LocalDateTime.ofEpochSecond(Long.parseLong(args[0]), 0, ZoneOffset.UTC);
    for (int i = 1; i < args.length; i++) {
      rewrite(Paths.get(args[i]), stamp);
    }
  }

  private static void rewrite(Path zip, LocalDateTime stamp) throws IOException {
    Map<String, byte[]> entries = new TreeMap<>(
        Comparator.comparing(ReproducibleZip::rank).thenComparing(Comparator.naturalOrder()));
    try (ZipFile in = new ZipFile(zip.toFile())) {
      for (ZipEntry entry : Collections.list(in.entries())) {
        try (InputStream data = in.getInputStream(entry)) {
          entries.put(entry.getName(), readAll(data));
        }
      }
    }
    Path partial = zip.resolveSibling(zip.getFileName() + ".partial");
    try (OutputStream file = Files.newOutputStream(partial);
         ZipOutputStream out = new ZipOutputStream(file)) {
      for (Map.Entry<String, byte[]> entry : entries.entrySet()) {
        ZipEntry written = new ZipEntry(entry.getKey());
        // Local time, so that the DOS date field needs no time zone.
        written.setTimeLocal(stamp);
        out.putNextEntry(written);
        out.write(entry.getValue());
        out.closeEntry();
      }
    }
    Files.move(partial, zip, StandardCopyOption.REPLACE_EXISTING);
  }

  /** Where a name goes: a jar's META-INF/ and manifest first, then everything by name. */
  private static int rank(String name) {
    List<String> first = List.of("META-INF/", "META-INF/MANIFEST.MF");
    int at = first.indexOf(name);
    return at < 0 ? first.size() : at;
  }

  private static byte[] readAll(InputStream in) throws IOException {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    in.transferTo(out);
    return out.toByteArray();
  }
}
