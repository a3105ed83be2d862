package com.mintova.vardelon;

import java.io.BufferedReader;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The index of one packed platform folder, which the build writes: a "size sha256 name" line per
 * file, in the order the files are loaded.
 */
final class NativesIndex {
  /** One packed file: its plain name (nothing may land outside the extraction folder). */
  static final class Entry {
    final long size;
    final String sha256;
    final String name;

    Entry(long size, String sha256, String name) {
      this.size = size;
      this.sha256 = sha256;
      this.name = name;
    }
  }

  private static final Pattern LINE =
      Pattern.compile("(\\d{1,18}) ([0-9a-fA-F]{64}) ((?!\\.)[\\w.+-]+)");

  /**
   * The largest index read: a line per packed file is a few hundred bytes at most, and an index
   * that someone else could make larger must not fill the memory.
   */
  static final int MAX_BYTES = 64 * 1024;

  final List<Entry> entries;

  private NativesIndex(List<Entry> entries) {
    this.entries = Collections.unmodifiableList(entries);
  }

  /**
   * Reads an index; `where` names it in messages.
   *
   * @throws IOException naming the first line that is not "size sha256 name"
   */
  static NativesIndex read(InputStream stream, String where) throws IOException {
    List<Entry> entries = new ArrayList<Entry>();
    try (BufferedReader reader =
             new BufferedReader(new InputStreamReader(stream, StandardCharsets.UTF_8))) {
      for (String line = reader.readLine(); line != null; line = reader.readLine()) {
        if (line.trim().isEmpty()) {
          continue;
        }
        Matcher matcher = LINE.matcher(line.trim());
        if (!matcher.matches()) {
          throw new IOException("bad line in " + where + ": \"" + line + "\"");
        }
        entries.add(new Entry(Long.parseLong(matcher.group(1)),
            matcher.group(2).toLowerCase(Locale.ROOT), matcher.group(3)));
      }
    }
    return new NativesIndex(entries);
  }

  /**
   * Reads an index's bytes, refusing one larger than {@link #MAX_BYTES}; `where` names it in
   * messages.
   */
  static byte[] readCapped(InputStream stream, String where) throws IOException {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    byte[] buffer = new byte[4096];
    for (int read = stream.read(buffer); read >= 0; read = stream.read(buffer)) {
      out.write(buffer, 0, read);
      if (out.size() > MAX_BYTES) {
        throw new IOException(where + " is larger than " + MAX_BYTES + " bytes");
      }
    }
    return out.toByteArray();
  }

  /** The entry of a file name, or null. */
  Entry find(String name) {
    for (Entry entry : entries) {
      if (entry.name.equals(name)) {
        return entry;
      }
    }
    return null;
  }
}
