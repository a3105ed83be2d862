package com.mintova.vardelon;

import static com.mintova.vardelon.LoaderRun.LINK_JAR;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mintova.vardelon.LoaderRun.Outcome;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.time.Duration;
import java.time.Instant;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * What a starting loader removes of the folders beside its own: only abandoned extraction
 * folders, only the files they list, and never the folder of a running process.
 */
class StaleFoldersTest {
  private static final String ZERO = String.join("", Collections.nCopies(64, "0"));
  private static final Duration HOUR = Duration.ofHours(1);

  @TempDir Path folder;
  private int made;

  /** An extraction folder as a process left it, with its files, `age` old. */
  private Path leftBehind(Path parent, Duration age, boolean withLock, String... extraFiles)
      throws IOException {
    Path left = Files.createDirectory(parent.resolve(String.format("vardelon-link-%016x", made++)));
    Files.write(left.resolve("index"),
        ("1 " + ZERO + " libVardelonLink.so\n1 " + ZERO + " libportable_automation.so\n")
            .getBytes(StandardCharsets.UTF_8));
    List<String> files =
        new ArrayList<>(Arrays.asList("libVardelonLink.so", "libportable_automation.so"));
    if (withLock) {
      files.add("lock");
    }
    files.addAll(Arrays.asList(extraFiles));
    for (String file : files) {
      Files.write(left.resolve(file), new byte[] {1});
    }
    // As extraction makes them: for their owner alone.
    Files.setPosixFilePermissions(left, PosixFilePermissions.fromString("rwx------"));
    return aged(left, age);
  }

  private static Path aged(Path path, Duration age) throws IOException {
    Files.setLastModifiedTime(path, FileTime.from(Instant.now().minus(age)));
    return path;
  }

  private static List<Path> contents(Path folder) throws IOException {
    try (Stream<Path> entries = Files.list(folder)) {
      return entries.sorted().collect(Collectors.toList());
    }
  }

  @Test
  void removesOnlyAbandonedExtractionFoldersAndOnlyWhatTheyList() throws Exception {
    Path temporary = Files.createDirectories(folder.resolve("tmp"));
    List<Path> abandoned = new ArrayList<>();
    List<Path> withNotes = new ArrayList<>();
    // Interleaved, so that folders that cannot be removed come before others that can.
    for (int i = 0; i < 3; i++) {
      withNotes.add(leftBehind(temporary, HOUR, true, "notes.txt"));
      abandoned.add(leftBehind(temporary, HOUR, true));
      abandoned.add(leftBehind(temporary, HOUR, false));
    }
    Path recent = leftBehind(temporary, Duration.ofMinutes(1), true);
    Path open = leftBehind(temporary, HOUR, true);
    Files.setPosixFilePermissions(open, PosixFilePermissions.fromString("rwxr-xr-x"));
    aged(open, HOUR);
    Path notes = Files.createDirectory(temporary.resolve("vardelon-link-notes"));
    Files.write(notes.resolve("todo.txt"), new byte[] {1});
    aged(notes, HOUR);
    Path elsewhere = leftBehind(folder, HOUR, true);
    Path link = temporary.resolve("vardelon-link-ffffffffffffffff");
    Files.createSymbolicLink(link, elsewhere);

    Outcome outcome = new LoaderRun(LINK_JAR).options("-Djava.io.tmpdir=" + temporary).run();
    outcome.extractedTo();

    List<Path> expected = new ArrayList<>(withNotes);
    expected.addAll(Arrays.asList(recent, open, notes, link));
    Collections.sort(expected);
    assertEquals(expected, contents(temporary), outcome::message);
    for (Path kept : withNotes) {
      assertEquals(Arrays.asList(kept.resolve("notes.txt")), contents(kept));
    }
    assertEquals(4, contents(recent).size(), "index, lock and the two libraries");
    assertEquals(Arrays.asList(notes.resolve("todo.txt")), contents(notes));
    assertEquals(4, contents(elsewhere).size(), "links are not followed");
    assertTrue(Files.isSymbolicLink(link));
  }

  @Test
  void neverRemovesTheFolderOfARunningProcess() throws Exception {
    Path temporary = Files.createDirectories(folder.resolve("tmp"));
    LoaderRun run = new LoaderRun(LINK_JAR).options("-Djava.io.tmpdir=" + temporary);
    Process holder = run.holding().start();
    try {
      Path held = LoaderRun.untilHolding(holder).extractedTo();
      List<Path> files = contents(held);
      aged(held, HOUR);

      Outcome other = new LoaderRun(LINK_JAR).options("-Djava.io.tmpdir=" + temporary).run();
      other.extractedTo();
      assertEquals(files, contents(held), other::message);
      assertTrue(Files.isDirectory(held, LinkOption.NOFOLLOW_LINKS));
    } finally {
      holder.getOutputStream().close();
      LoaderRun.finish(holder);
    }
    assertEquals(Arrays.asList(), contents(temporary), "each deleted its own on exit");
  }

  /** Makes a FIFO, which would hang whoever opens it for reading or writing. */
  private static void fifo(Path path) throws Exception {
    Files.delete(path);
    OtherUser.run("mkfifo", path.toString());
  }

  @Test
  void onlyRegularFilesAreOpenedAndTheIndexIsCapped() throws Exception {
    Path temporary = Files.createDirectories(folder.resolve("tmp"));
    Path lockFifo = leftBehind(temporary, HOUR, true);
    fifo(lockFifo.resolve("lock"));
    Path indexFifo = leftBehind(temporary, HOUR, true);
    fifo(indexFifo.resolve("index"));
    Path huge = leftBehind(temporary, HOUR, true);
    Files.write(huge.resolve("index"), new byte[NativesIndex.MAX_BYTES + 1]);
    List<Path> kept = Arrays.asList(lockFifo, indexFifo, huge);
    for (Path left : kept) {
      aged(left, HOUR);
    }

    Outcome outcome = new LoaderRun(LINK_JAR)
                          .options("-Djava.io.tmpdir=" + temporary, "-Dvardelon.link.debug=true")
                          .run();
    outcome.extractedTo();
    for (Path left : kept) {
      assertTrue(Files.isDirectory(left), () -> left + " left: " + outcome.message());
    }
    String trace = String.join("\n", outcome.trace);
    assertTrue(trace.contains(lockFifo.resolve("lock") + " is not a regular file"), trace);
    assertTrue(trace.contains(indexFifo.resolve("index") + " is not a regular file"), trace);
    assertTrue(trace.contains(huge.resolve("index") + " is larger than 65536 bytes"), trace);
  }

  @Test
  void aFolderFullOfLookAlikesIsReadOnlyInPart() throws Exception {
    // What another user may leave in a shared temporary folder: names like ours, by thousands.
    Path temporary = Files.createDirectories(folder.resolve("tmp"));
    int lookAlikes = StaleFolders.MAX_ENTRIES + 100;
    for (int i = 0; i < lookAlikes; i++) {
      Files.createDirectory(temporary.resolve(String.format("vardelon-link-%016x", i)));
    }
    Outcome outcome = new LoaderRun(LINK_JAR)
                          .options("-Djava.io.tmpdir=" + temporary, "-Dvardelon.link.debug=true")
                          .run();
    outcome.extractedTo();
    String trace = String.join("\n", outcome.trace);
    assertTrue(trace.matches("(?s).*stopped looking for stale folders in " + temporary
                   + " after \\d+ entries.*"),
        trace);
  }

  @Test
  void aSecondClassLoaderKeepsAwayFromTheFirstOnesFolder() throws Exception {
    Path temporary = Files.createDirectories(folder.resolve("tmp"));
    Process probe = new ProcessBuilder(
        ChildJvm.command("-Djava.io.tmpdir=" + temporary, "-Dvardelon.link.debug=true", "-cp",
            LoaderRun.TEST_JAR.toString(), TwoClassLoaders.class.getName(), LINK_JAR.toString()))
                        .redirectErrorStream(true)
                        .start();
    try {
      BufferedReader said =
          new BufferedReader(new InputStreamReader(probe.getInputStream(), StandardCharsets.UTF_8));
      StringBuilder output = new StringBuilder();
      for (String line = said.readLine(); !"first loaded".equals(line); line = said.readLine()) {
        assertTrue(line != null, output::toString);
        output.append(line).append('\n');
      }
      List<Path> first = contents(temporary);
      assertEquals(1, first.size(), output::toString);
      aged(first.get(0), HOUR);
      probe.getOutputStream().write('\n');
      probe.getOutputStream().flush();
      for (String line = said.readLine(); !"second loaded".equals(line); line = said.readLine()) {
        assertTrue(line != null, output::toString);
        output.append(line).append('\n');
      }
      assertTrue(output.toString().contains("left " + first.get(0) + ": this process's own"),
          output::toString);
      // The first folder's lock is still the probe's: this process cannot take it.
      try (FileChannel lock =
               FileChannel.open(first.get(0).resolve("lock"), StandardOpenOption.WRITE)) {
        assertNull(lock.tryLock(), output::toString);
      }
    } finally {
      probe.getOutputStream().close();
      LoaderRun.finish(probe);
    }
  }
}
