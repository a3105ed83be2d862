package com.mintova.vardelon;

import static com.mintova.vardelon.LoaderRun.LIBRARY;
import static com.mintova.vardelon.LoaderRun.LINK_JAR;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.mintova.vardelon.LoaderRun.Outcome;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Arrays;
import java.util.Collections;
import java.util.Map;
import java.util.TreeMap;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The loader against another local user: where it extracts, with which permissions, what it
 * checks, and what it loads. The folders are made here with the modes and owners of each case;
 * cases that need another owner, or a second user to attack, run only as root.
 */
class ExtractionSafetyTest {
  private static final String NOWHERE = "-Djava.library.path=/nonexistent/vardelon";

  @TempDir Path folder;
  private Path home;

  @BeforeEach
  void traversableByOthers() throws Exception {
    // A second user must reach the folders below; only root may write here.
    chmod("755", folder);
    home = Files.createDirectories(folder.resolve("home"));
  }

  static String sha256(Path file) throws IOException, NoSuchAlgorithmException {
    StringBuilder hex = new StringBuilder();
    for (byte b : MessageDigest.getInstance("SHA-256").digest(Files.readAllBytes(file))) {
      hex.append(String.format("%02x", b));
    }
    return hex.toString();
  }

  private static void chmod(String mode, Path path) throws Exception {
    OtherUser.run("chmod", mode, path.toString());
  }

  private static void chown(int uid, Path path) throws Exception {
    OtherUser.run("chown", Integer.toString(uid), path.toString());
  }

  /** A new folder with a mode and, when `owner` is not -1, another owner. */
  private static Path folderOf(Path path, String mode, int owner) throws Exception {
    Files.createDirectories(path);
    chmod(mode, path);
    if (owner != -1) {
      chown(owner, path);
    }
    return path;
  }

  private Path cache() { return home.resolve(".cache/vardelon-link"); }

  private LoaderRun run(Path temporary, String... options) throws IOException {
    return new LoaderRun(LINK_JAR)
        .options("-Djava.io.tmpdir=" + temporary, "-Duser.home=" + home, NOWHERE)
        .options(options);
  }

  private static final int NOBODY_HERE = 54321;

  @ParameterizedTest(name = "java.io.tmpdir {0} owned by {1} in a folder {2}: extracts in {3}")
  // clang-format off
  @CsvSource({
      "700,  me,    755,  tmpdir",
      "1777, me,    755,  tmpdir",
      "755,  me,    1777, tmpdir",
      "1777, other, 755,  cache",
      "755,  other, 755,  cache",
      "777,  me,    755,  cache",
      "775,  me,    755,  cache",
      "757,  me,    755,  cache",
      "700,  me,    777,  cache",
      "700,  me,    770,  cache"})
  void extractsOnlyWhereNoOtherUserCanWrite(
      String mode, String owner, String parentMode, String where) throws Exception {
    // clang-format on
    boolean other = owner.equals("other");
    assumeTrue(!other || OtherUser.root(), "another owner needs root (chown)");
    Path parent = folderOf(folder.resolve("parent"), parentMode, -1);
    Path temporary = folderOf(parent.resolve("tmp"), mode, other ? NOBODY_HERE : -1);
    Outcome outcome = run(temporary).run();
    Path expected = where.equals("tmpdir") ? temporary : cache();
    assertEquals(expected, outcome.extractedTo().getParent(), outcome::message);
    assertEquals(Collections.nCopies(2, "rwx------ r--------"), outcome.permissions());
    if (where.equals("cache")) {
      assertEquals(
          "rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(cache())));
    }
  }

  @Test
  void aLinkedTmpdirIsFollowedOnceToTheFolderItNames() throws Exception {
    // The link sits where others may add entries, and its owner could point it elsewhere later.
    Path shared = folderOf(folder.resolve("shared"), "1777", -1);
    Path target = folderOf(folder.resolve("target"), "700", -1);
    Path link = Files.createSymbolicLink(shared.resolve("tmp"), target);
    Outcome outcome = run(link).run();
    assertEquals(target, outcome.extractedTo().getParent(), outcome::message);
  }

  @Test
  void aTmpdirThatMayNotRunProgramsIsNamedWithTheWayOut() throws Exception {
    assumeTrue(OtherUser.root(), "mounting a noexec file system needs root");
    assumeTrue(Files.isExecutable(Path.of("/usr/bin/unshare")), "no unshare to mount privately");
    Path mounted = Files.createDirectories(folder.resolve("noexec"));
    Path elsewhere = folderOf(folder.resolve("elsewhere"), "700", -1);
    for (String option : Arrays.asList("", "-Dvardelon.link.tmpdir=" + elsewhere)) {
      // The mount lives in the probe's own namespace and ends with it.
      Outcome outcome = run(mounted, option)
                            .prefix("/usr/bin/unshare", "--mount", "--propagation", "private")
                            .shell("mount -t tmpfs -o noexec,mode=700,size=64m tmpfs " + mounted)
                            .run();
      if (option.isEmpty()) {
        assertEquals(3, outcome.exitCode, outcome::message);
        assertTrue(outcome.message().contains("failed to map segment from shared object; the file"
                       + " system of " + mounted + " may not let programs run (noexec): set"
                       + " -Dvardelon.link.tmpdir=<folder> to a folder on one that does)"),
            outcome::message);
      } else {
        assertEquals(elsewhere, outcome.extractedTo().getParent(), outcome::message);
      }
    }
  }

  @Test
  void refusesWhenNeitherFolderIsSafeAndNamesTheProperty() throws Exception {
    Path temporary = folderOf(folder.resolve("tmp"), "777", -1);
    chmod("777", home);
    Outcome outcome = run(temporary).run();
    assertEquals(3, outcome.exitCode, outcome::message);
    String expected = "com/mintova/vardelon/natives/linux-x86_64/ in " + LINK_JAR
        + " (no safe folder to extract into: java.io.tmpdir=" + temporary
        + " is writable by other users, and " + cache() + " is writable by other users (through "
        + home + "); set -Dvardelon.link.tmpdir=<folder> to a folder that only you (or root) can"
        + " write to)";
    assertTrue(outcome.message().contains(expected), outcome::message);
  }

  @Test
  void theTmpdirPropertyIsTheOnlyFolderTried() throws Exception {
    Path unsafe = folderOf(folder.resolve("unsafe"), "777", -1);
    Path temporary = folderOf(folder.resolve("tmp"), "700", -1);
    Outcome refused = run(temporary, "-Dvardelon.link.tmpdir=" + unsafe).run();
    assertEquals(3, refused.exitCode, refused::message);
    assertTrue(refused.message().contains(" (-Dvardelon.link.tmpdir=" + unsafe
                   + " is not safe to extract into: is "
                   + "writable by other users); "),
        refused::message);

    // A missing folder is made for the user alone, under an umask that would open it to all.
    Path chosen = folder.resolve("chosen/natives");
    Outcome used =
        run(folderOf(folder.resolve("open"), "777", -1), "-Dvardelon.link.tmpdir=" + chosen)
            .umask("000")
            .run();
    assertEquals(chosen, used.extractedTo().getParent(), used::message);
    for (Path made : Arrays.asList(chosen, chosen.getParent())) {
      assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(made)));
    }
  }

  /** Each entry of a folder with its permissions. */
  private static Map<String, String> listing(Path folder) throws IOException {
    Map<String, String> entries = new TreeMap<>();
    try (Stream<Path> files = Files.list(folder)) {
      for (Path file : files.collect(Collectors.toList())) {
        entries.put(file.getFileName().toString(),
            PosixFilePermissions.toString(Files.getPosixFilePermissions(file)));
      }
    }
    return entries;
  }

  @Test
  void filesAreReadOnlyForTheOwnerWhateverTheUmask() throws Exception {
    Path temporary = folderOf(folder.resolve("tmp"), "1777", -1);
    Process holder = run(temporary).umask("000").holding().start();
    try {
      Path extracted = LoaderRun.untilHolding(holder).extractedTo();
      Map<String, String> expected = new TreeMap<>();
      expected.put("index", "r--------");
      expected.put("lock", "rw-------");
      expected.put("process", "r--------");
      expected.put("libVardelonLink.so", "r--------");
      expected.put("libportable_automation.so", "r--------");
      assertEquals(expected, listing(extracted));
      assertEquals(
          "rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(extracted)));
    } finally {
      holder.getOutputStream().close();
      LoaderRun.finish(holder);
    }
  }

  @Test
  void noSearchPathCanPutAnotherAutomationLayerInPlace() throws Exception {
    Path decoys = Files.createDirectories(folder.resolve("decoys"));
    Path current = Files.createDirectories(folder.resolve("current"));
    Path layer = LIBRARY.resolveSibling("libportable_automation.so");
    Files.copy(layer, decoys.resolve(layer.getFileName()));
    Files.copy(layer, current.resolve(layer.getFileName()));
    Path temporary = folderOf(folder.resolve("tmp"), "700", -1);
    // The trailing colon puts the working folder on the search path too.
    Outcome outcome = run(temporary).environment("LD_LIBRARY_PATH", decoys + ":").in(current).run();
    assertEquals(temporary, outcome.extractedTo().getParent(), outcome::message);
  }

  @ParameterizedTest(name = "java.io.tmpdir {0} owned by {1}")
  // clang-format off
  @CsvSource({
      "777,  root",
      "1777, attacker"})
  void anotherUserCannotSwapTheExtractedLibraries(String mode, String owner) throws Exception {
    // clang-format on
    try (OtherUser attacker = OtherUser.create()) {
      Path temporary =
          folderOf(folder.resolve("tmp"), mode, owner.equals("attacker") ? attacker.uid : -1);
      Process watcher = attacker.start(java(), "-cp", LoaderRun.TEST_JAR.toString(),
          LoaderAttacker.class.getName(), temporary.toString(), LIBRARY.toString());
      try {
        BufferedReader said = new BufferedReader(
            new InputStreamReader(watcher.getInputStream(), StandardCharsets.UTF_8));
        assertEquals("watching", said.readLine(), "the attacker did not start");
        for (int i = 0; i < 5; i++) {
          Outcome outcome = run(temporary).run();
          assertEquals(cache(), outcome.extractedTo().getParent(), outcome::message);
        }
      } finally {
        watcher.getOutputStream().close();
        LoaderRun.finish(watcher);
      }
      try (Stream<Path> entries = Files.list(temporary)) {
        assertEquals(Arrays.asList(), entries.collect(Collectors.toList()),
            "nothing extracted where the attacker could reach it");
      }
    }
  }

  @Test
  void aRefusedExtractionDoesNotFallBackOnTheSearchPathUnlessAsked() throws Exception {
    // Another user squats the folder the victim names and plants a library where the victim's
    // search path (LD_LIBRARY_PATH, and the working folder through its empty entry) looks.
    try (OtherUser attacker = OtherUser.create()) {
      Path squatted = folderOf(folder.resolve("squatted"), "755", attacker.uid);
      Path planted = folderOf(folder.resolve("planted"), "755", -1);
      for (String name : Arrays.asList("libVardelonLink.so", "libportable_automation.so")) {
        Files.copy(LIBRARY.resolveSibling(name), planted.resolve(name));
      }
      chown(attacker.uid, planted);
      Path temporary = folderOf(folder.resolve("tmp"), "700", -1);
      LoaderRun victim = new LoaderRun(LINK_JAR)
                             .options("-Djava.io.tmpdir=" + temporary, "-Duser.home=" + home,
                                 "-Dvardelon.link.tmpdir=" + squatted)
                             .environment("LD_LIBRARY_PATH", planted + ":")
                             .in(planted);
      Outcome refused = victim.run();
      assertEquals(3, refused.exitCode, refused::message);
      assertEquals("Cannot load the VardelonLink native library; tried -Dvardelon.link.library (not"
              + " set); com/mintova/vardelon/natives/linux-x86_64/ in " + LINK_JAR
              + " (-Dvardelon.link.tmpdir=" + squatted
              + " is not safe to extract into: belongs to another user)"
              + NativeLibraryLoaderTest.NO_FALLBACK,
          refused.message());

      Outcome asked = victim.options("-Dvardelon.link.useLibraryPath=true").run();
      assertEquals(Arrays.asList(planted, planted), asked.folders(), asked::message);
    }
  }

  @Test
  void aFolderTheSystemCannotNameEndsAsAnUnsatisfiedLinkError() throws Exception {
    // Under the C locale file names are ASCII: "caf\u00e9" cannot become one.
    Outcome outcome = run(folderOf(folder.resolve("tmp"), "700", -1),
        "-Dvardelon.test.set.vardelon.link.tmpdir=" + folder + "/caf\\u00e9")
                          .environment("LC_ALL", "C")
                          .environment("LANG", "C")
                          .run();
    assertEquals(3, outcome.exitCode, outcome::message);
    assertTrue(
        outcome.message().startsWith("Cannot load the VardelonLink native library; tried"
            + " -Dvardelon.link.library (not set); com/mintova/vardelon/natives/linux-x86_64/"
            + " in " + LINK_JAR + " (Malformed input or input contains unmappable"),
        outcome::message);
    assertTrue(outcome.message().endsWith(NativeLibraryLoaderTest.NO_FALLBACK), outcome::message);
  }

  private static String java() {
    return Path.of(System.getProperty("java.home"), "bin", "java").toString();
  }
}
