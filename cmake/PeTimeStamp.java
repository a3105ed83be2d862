import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Gives a stripped Windows module the time stamp of the module it was stripped from, and the
 * header checksum that goes with it: objcopy stamps the time of the copy into the PE header,
 * which would make two builds of one commit differ. The linker writes zero there
 * (--no-insert-timestamp). Files that are not PE modules are left alone. Run with Java's source
 * launcher:
 *
 * <pre>java cmake/PeTimeStamp.java &lt;original&gt; &lt;stripped&gt;</pre>
 */
public final class PeTimeStamp {
  private static final int SIGNATURE = 0x00004550; // "PE\0\0"

  private PeTimeStamp() {}

  public static void main(String[] args) throws IOException {
    ByteBuffer original = read(Paths.get(args[0]));
    Path strippedPath = Paths.get(args[1]);
    ByteBuffer stripped = read(strippedPath);
    int from = peHeader(original);
    int to = peHeader(stripped);
    if (from < 0 || to < 0) {
      return;
    }
    stripped.putInt(to + 8, original.getInt(from + 8));
    int checksumAt = to + 24 + 64;
    if (stripped.getInt(checksumAt) != 0) {
      stripped.putInt(checksumAt, checksum(stripped, checksumAt));
    }
    Files.write(strippedPath, stripped.array());
  }

  private static ByteBuffer read(Path file) throws IOException {
    return ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
  }

  /** The offset of the "PE\0\0" signature, or -1 when the file is no PE module. */
  private static int peHeader(ByteBuffer file) {
    if (file.limit() < 0x40 || file.getShort(0) != 0x5a4d) { // "MZ"
      return -1;
    }
    int at = file.getInt(0x3c);
    return at > 0 && at + 24 + 68 <= file.limit() && file.getInt(at) == SIGNATURE ? at : -1;
  }

  /** The PE checksum: 16-bit words summed with their carries, the field itself left out. */
  private static int checksum(ByteBuffer file, int checksumAt) {
    long sum = 0;
    for (int i = 0; i < file.limit(); i += 2) {
      if (i == checksumAt || i == checksumAt + 2) {
        continue;
      }
      int word = i + 1 < file.limit() ? file.getShort(i) & 0xffff : file.get(i) & 0xff;
      sum += word;
      sum = (sum & 0xffff) + (sum >>> 16);
    }
    sum = (sum & 0xffff) + (sum >>> 16);
    return (int) (sum + file.limit());
  }
}
