package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The files written for the user (the library's trace and recording, the simulator's replay
 * report) named in a folder that every user can write to, as /tmp: what another local user
 * planted at those names beforehand is neither followed nor written, each refusal is said once,
 * and what is created is the user's alone whatever the umask. The program is DiagnosticProbe in
 * a JVM of its own, started under umask 000.
 */
class PrivateFilesTest {
  private static final String[] NAMES = {"trace.txt", "session.rec", "report.txt"};

  @TempDir Path folder;
  private Path shared;
  private Path emptyRecording;

  @BeforeEach
  void sharedFolder() throws Exception {
    // The second user must reach the shared folder; only root may write above it.
    OtherUser.run("chmod", "755", folder.toString());
    shared = Files.createDirectory(folder.resolve("shared"));
    OtherUser.run("chmod", "1777", shared.toString());
    emptyRecording = Files.write(folder.resolve("empty.rec"),
        "vardelon-recording 1\n".getBytes(StandardCharsets.US_ASCII));
  }

  /** The probe's standard error, run with the three files in `at` and the listener asked for. */
  private String probe(Path at, String... listener) throws Exception {
    List<String> command = new ArrayList<>(Arrays.asList("sh", "-c", "umask 000; exec \"$@\"",
        "sh", Paths.get(System.getProperty("java.home"), "bin", "java").toString(), "-Xcheck:jni",
        "-cp",
        System.getProperty("vardelon.test.linkJar") + File.pathSeparator
            + System.getProperty("vardelon.test.testJar"),
        "-Dvardelon.link.trace=" + at.resolve(NAMES[0]),
        "-Dvardelon.link.record=" + at.resolve(NAMES[1]), DiagnosticProbe.class.getName(),
        "named"));
    command.addAll(Arrays.asList(listener));
    ProcessBuilder builder = new ProcessBuilder(command).redirectOutput(
        ProcessBuilder.Redirect.DISCARD);
    builder.environment().put("VARDELON_SIMULATOR_REPLAY", emptyRecording.toString());
    builder.environment().put("VARDELON_SIMULATOR_REPLAY_MODE", "key");
    builder.environment().put("VARDELON_SIMULATOR_REPLAY_REPORT", at.resolve(NAMES[2]).toString());
    Process process = builder.start();
    byte[] errors = process.getErrorStream().readAllBytes();
    assertTrue(process.waitFor(120, TimeUnit.SECONDS), "the probe did not finish");
    String said = new String(errors, StandardCharsets.UTF_8);
    assertEquals(0, process.exitValue(), said);
    return said;
  }

  /** The lines that say the three files in `at` were refused. */
  private static List<String> refusals(Path at, String why) {
    return Arrays.asList(
        "Cannot write the trace to " + at.resolve(NAMES[0]) + ": " + why,
        "Cannot write the recording to " + at.resolve(NAMES[1]) + ": " + why,
        "replay: cannot write the report \"" + at.resolve(NAMES[2]) + "\": " + why);
  }

  private static void assertSaidOnce(String errors, List<String> lines) {
    List<String> said = Arrays.asList(errors.split("\n"));
    for (String line : lines) {
      assertEquals(1, said.stream().filter(line::equals).count(),
          () -> "not said once: " + line + "\nin\n" + errors);
    }
  }

  @Test
  void createsTheFilesForTheUserAloneUnderUmask000() throws Exception {
    String errors = probe(shared);
    for (String name : NAMES) {
      Path file = shared.resolve(name);
      assertEquals("rw-------", PosixFilePermissions.toString(Files.getPosixFilePermissions(file)),
          name);
      assertEquals(0, Files.getAttribute(file, "unix:uid"), name);
    }
    assertTrue(Files.readAllLines(shared.resolve(NAMES[1])).get(0).equals("vardelon-recording 1"));
    assertEquals(7, Files.readAllLines(shared.resolve(NAMES[0])).size(), errors);
    assertTrue(Files.size(shared.resolve(NAMES[2])) > 0, "the replay reported nothing");
  }

  @Test
  void aFolderThatDoesNotExistIsSaidOnce() throws Exception {
    Path nowhere = folder.resolve("no/such/folder");
    String errors = probe(nowhere);
    assertSaidOnce(errors, refusals(nowhere, "No such file or directory"));
  }

  @Test
  void aListenerHearsTheRefusalInsteadOfStandardError() throws Exception {
    Path nowhere = folder.resolve("none");
    String errors = probe(nowhere, "listening");
    assertSaidOnce(errors, Arrays.asList(
        "[listener] Cannot write the trace to " + nowhere.resolve(NAMES[0])
            + ": No such file or directory [method=connect]",
        "[listener] Cannot write the recording to " + nowhere.resolve(NAMES[1])
            + ": No such file or directory [method=version]"));
    assertTrue(!errors.contains("\nCannot write"), errors);
  }

  /**
   * What the other user plants at each name before the program runs, and what the program says.
   * The victim's file, which a link points at, belongs to the user and must stay as it was.
   */
  @ParameterizedTest
  @CsvSource(delimiter = '|', value = {
      "ln -s VICTIM AT                 | it is a symbolic link",
      "ln -s NOWHERE AT                | it is a symbolic link",
      "umask 0; echo planted > AT      | it belongs to another user",
      "mkfifo -m 666 AT                | it is not a regular file"})
  void refusesWhatAnotherUserPlanted(String plant, String why) throws Exception {
    Path victim = Files.write(folder.resolve("victim.txt"), "mine\n".getBytes());
    try (OtherUser attacker = OtherUser.create()) {
      for (String name : NAMES) {
        Path at = shared.resolve(name);
        String command = plant.replace("VICTIM", victim.toString())
                             .replace("NOWHERE", folder.resolve("created-" + name).toString())
                             .replace("AT", at.toString());
        Process planting = attacker.start("sh", "-c", command);
        assertTrue(planting.waitFor(60, TimeUnit.SECONDS), command);
        assertEquals(0, planting.exitValue(), command);
        assertTrue(Files.exists(at, LinkOption.NOFOLLOW_LINKS), command);
      }
      String errors = probe(shared);
      assertSaidOnce(errors, refusals(shared, why));
      assertEquals("mine\n", new String(Files.readAllBytes(victim)));
      for (String name : NAMES) {
        assertTrue(!Files.exists(folder.resolve("created-" + name)), name);
        Path at = shared.resolve(name);
        if (Files.isRegularFile(at, LinkOption.NOFOLLOW_LINKS)) {
          assertEquals("planted\n", new String(Files.readAllBytes(at)), name);
        }
      }
    }
  }
}
