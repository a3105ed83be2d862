package com.mintova.vardelon;

import static com.mintova.vardelon.LoaderRun.LIBRARY;
import static com.mintova.vardelon.LoaderRun.LINK_JAR;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mintova.vardelon.LoaderRun.Outcome;
import java.io.IOException;
import java.io.InputStream;
import java.lang.module.ModuleDescriptor;
import java.lang.module.ModuleFinder;
import java.net.URI;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystem;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.jar.Attributes;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Where the loader looks for the native library, and what the jar tells those who use it. */
class NativeLibraryLoaderTest {
  private static final String NOWHERE = "/nonexistent/vardelon";
  private static final String PROPERTY = "-D" + NativeLibraryLoader.PATH_PROPERTY + "=";
  private static final String ADVICE =
      ". Set -Dvardelon.link.library=<file> or add its folder to java.library.path.";
  static final String NATIVES = "com/mintova/vardelon/natives/";

  @TempDir Path folder;

  /** A copy of the shipped jar, alone in a folder of its own. */
  private Path jarCopy() throws IOException {
    Path jars = Files.createDirectories(folder.resolve("jars"));
    return Files.copy(LINK_JAR, jars.resolve(LINK_JAR.getFileName()));
  }

  /** A copy of the shipped jar whose packed file `entry` holds `content`, or is gone if null. */
  private Path jarChanged(String entry, String content) throws IOException {
    Path jar = jarCopy();
    try (FileSystem zip = FileSystems.newFileSystem(jar)) {
      Path packed = zip.getPath(entry);
      if (content == null) {
        try (Stream<Path> files = Files.walk(packed)) {
          for (Path file : files.sorted((a, b) -> b.compareTo(a)).collect(Collectors.toList())) {
            Files.delete(file);
          }
        }
      } else {
        Files.write(packed, content.getBytes(StandardCharsets.UTF_8));
      }
    }
    return jar;
  }

  private Path temporary() throws IOException {
    return Files.createDirectories(folder.resolve("tmp"));
  }

  @ParameterizedTest
  // clang-format off
  @CsvSource({
      "Linux, amd64, linux-x86_64",
      "Linux, x86_64, linux-x86_64",
      "Linux, i386, linux-x86",
      "Linux, aarch64, linux-aarch64",
      "Windows 10, x86, windows-x86",
      "Windows Server 2022, amd64, windows-x86_64",
      "Windows 11, i686, windows-x86",
      "Mac OS X, aarch64, macosx-aarch64"})
  void namesThePlatformFolder(String osName, String osArch, String folder) {
    // clang-format on
    assertEquals(folder, PackedNatives.platformFolder(osName, osArch));
  }

  @Test
  void theManifestNamesTheTitleVersionAndVendor() throws Exception {
    String version = System.getProperty("vardelon.test.version");
    try (JarFile jar = new JarFile(LINK_JAR.toFile())) {
      Attributes main = jar.getManifest().getMainAttributes();
      assertEquals("VardelonLink", main.getValue("Implementation-Title"));
      assertEquals(version, main.getValue("Implementation-Version"));
      assertEquals("Mintova", main.getValue("Implementation-Vendor"));
      assertEquals("true", main.getValue("Multi-Release"));
    }
    // As a program on the class path sees it: the package of a class loaded from the jar alone.
    try (URLClassLoader loader = new URLClassLoader(
             new URL[] {LINK_JAR.toUri().toURL()}, ClassLoader.getPlatformClassLoader())) {
      Package vardelon = loader.loadClass(NativeLibraryLoader.class.getName()).getPackage();
      assertEquals(version, vardelon.getImplementationVersion());
      assertEquals("Mintova", vardelon.getImplementationVendor());
    }
  }

  @Test
  void onTheModulePathTheJarIsANamedModuleThatKnowsItsVersion() throws Exception {
    ModuleFinder finder = ModuleFinder.of(LINK_JAR);
    ModuleDescriptor module = finder.find("com.mintova.vardelon")
                                  .orElseThrow(() -> new AssertionError("no module"))
                                  .descriptor();
    assertFalse(module.isAutomatic(), module::toString);
    assertEquals(Collections.singleton("com.mintova.vardelon"),
        module.exports()
            .stream()
            .map(ModuleDescriptor.Exports::source)
            .collect(Collectors.toSet()));
    // A program with the jar on its module path, granting the module native access.
    Process program = new ProcessBuilder(
        ChildJvm.command("--module-path", LINK_JAR.toString(), "--add-modules",
            "com.mintova.vardelon", "--enable-native-access=com.mintova.vardelon", "-cp",
            LoaderRun.TEST_JAR.toString(), com.mintova.probe.ModuleProbe.class.getName()))
                          .redirectErrorStream(true)
                          .start();
    Outcome outcome = LoaderRun.finish(program);
    assertEquals(0, outcome.exitCode, outcome::message);
    assertEquals(
        "com.mintova.vardelon " + System.getProperty("vardelon.test.version"), outcome.message());
  }

  @Test
  void java8ReadsEveryClassOutsideTheVersionedFolder() throws Exception {
    try (JarFile jar = new JarFile(LINK_JAR.toFile())) {
      List<String> classes = new ArrayList<>();
      for (JarEntry entry : Collections.list(jar.entries())) {
        if (!entry.getName().endsWith(".class")) {
          continue;
        }
        byte[] head = new byte[8];
        try (InputStream in = jar.getInputStream(entry)) {
          assertEquals(8, in.readNBytes(head, 0, 8));
        }
        int major = ((head[6] & 0xff) << 8) | (head[7] & 0xff);
        boolean versioned = entry.getName().startsWith("META-INF/versions/9/");
        assertEquals(versioned ? 53 : 52, major, entry::getName);
        classes.add(entry.getName());
      }
      assertTrue(classes.contains("META-INF/versions/9/module-info.class"), classes::toString);
      assertFalse(classes.contains("module-info.class"), "Java 8 would refuse it");
    }
  }

  @Test
  void loadsTheFileThePropertyNames() throws Exception {
    Outcome outcome = new LoaderRun(jarCopy()).options(PROPERTY + LIBRARY).run();
    assertEquals(Arrays.asList(LIBRARY.getParent(), LIBRARY.getParent()), outcome.folders());
  }

  @ParameterizedTest
  // clang-format off
  @CsvSource({"''", "-Djava.library.path=LIBRARY_FOLDER"})
  void aWrongPathIsTheOnlyPlaceTried(String option) throws Exception {
    // clang-format on
    String missing = NOWHERE + "/libVardelonLink.so";
    Outcome outcome = new LoaderRun(jarCopy())
                          .options(PROPERTY + missing,
                              option.replace("LIBRARY_FOLDER", LIBRARY.getParent().toString()))
                          .run();
    assertEquals(3, outcome.exitCode, outcome::message);
    assertEquals("Cannot load the VardelonLink native library; tried " + PROPERTY + missing
            + " (does not exist)" + ADVICE,
        outcome.message());
  }

  @ParameterizedTest(name = "{0}")
  // clang-format off
  @CsvSource(delimiter = '|', value = {
      "a relative name            | libVardelonLink.so | not an absolute path",
      "a folder open to all       | open/libVardelonLink.so | not safe to load: its folder FOLDER/open is writable by other users",
      "a file open to all         | writable/libVardelonLink.so | not safe to load: writable by other users",
      "a folder, not a file       | open | not a regular file"})
  void aNamedFileIsRefusedWhereAnotherUserCouldChangeIt(
      String what, String named, String why) throws Exception {
    // clang-format on
    for (String sub : Arrays.asList("open", "writable")) {
      Path copy = Files.createDirectories(folder.resolve(sub)).resolve(LIBRARY.getFileName());
      Files.copy(LIBRARY, copy);
      Files.copy(LIBRARY.resolveSibling("libportable_automation.so"),
          copy.resolveSibling("libportable_automation.so"));
    }
    OtherUser.run("chmod", "777", folder.resolve("open").toString());
    OtherUser.run("chmod", "666", folder.resolve("writable/libVardelonLink.so").toString());
    String value = named.startsWith("lib") ? named : folder.resolve(named).toString();
    Outcome outcome =
        new LoaderRun(jarCopy()).options(PROPERTY + value).in(folder.resolve("open")).run();
    assertEquals(3, outcome.exitCode, outcome::message);
    assertEquals("Cannot load the VardelonLink native library; tried " + PROPERTY + value + " ("
            + why.replace("FOLDER", folder.toRealPath().toString()) + ")" + ADVICE,
        outcome.message());
  }

  @Test
  void extractsThePackedLibrariesToAPrivateFolderPerProcess() throws Exception {
    Path temporary = temporary();
    LoaderRun run = new LoaderRun(jarCopy()).options(
        "-Djava.io.tmpdir=" + temporary, "-Djava.library.path=" + NOWHERE);
    Process first = run.start();
    Process second = run.start();
    Outcome one = LoaderRun.finish(first);
    Outcome other = LoaderRun.finish(second);

    for (Outcome outcome : Arrays.asList(one, other)) {
      Path extracted = outcome.extractedTo();
      assertEquals(temporary, extracted.getParent());
      assertTrue(extracted.getFileName().toString().matches("vardelon-link-[0-9a-f]{16}"),
          extracted::toString);
      assertEquals(Collections.nCopies(2, "rwx------ r--------"), outcome.permissions());
    }
    assertNotEquals(one.extractedTo(), other.extractedTo(), "one folder per process");
    try (Stream<Path> left = Files.list(temporary)) {
      assertEquals(Arrays.asList(), left.collect(Collectors.toList()), "deleted on exit");
    }
  }

  @Test
  void aJarEarlierOnTheClassPathCannotShadowThePackedLibraries() throws Exception {
    Path shadow = folder.resolve("shadow.jar");
    try (FileSystem zip = FileSystems.newFileSystem(
             URI.create("jar:" + shadow.toUri()), Collections.singletonMap("create", "true"))) {
      for (String index :
          Arrays.asList("natives/linux-x86_64/index", NATIVES + "linux-x86_64/index")) {
        Path entry = zip.getPath(index);
        Files.createDirectories(entry.getParent());
        Files.write(entry, "1 libOther.so\n".getBytes(StandardCharsets.UTF_8));
      }
    }
    Path temporary = temporary();
    Outcome outcome =
        new LoaderRun(jarCopy())
            .first(shadow)
            .options("-Djava.io.tmpdir=" + temporary, "-Djava.library.path=" + NOWHERE)
            .run();
    assertEquals(temporary, outcome.extractedTo().getParent());
  }

  @Test
  void thePackedLibrariesComeBeforeJavaLibraryPath() throws Exception {
    Path temporary = temporary();
    Outcome outcome =
        new LoaderRun(jarCopy())
            .options("-Djava.io.tmpdir=" + temporary, "-Djava.library.path=" + LIBRARY.getParent())
            .run();
    assertEquals(temporary, outcome.extractedTo().getParent());
  }

  @Test
  void withoutPackedLibrariesFindsTheLibraryOnJavaLibraryPath() throws Exception {
    Path jar = jarChanged(NATIVES, null);
    Outcome outcome =
        new LoaderRun(jar).options("-Djava.library.path=" + LIBRARY.getParent()).run();
    assertEquals(Arrays.asList(LIBRARY.getParent(), LIBRARY.getParent()), outcome.folders());
  }

  @Test
  void theDebugSwitchTellsEachStep() throws Exception {
    Path jar = jarCopy();
    Path temporary = temporary();
    Outcome outcome = new LoaderRun(jar)
                          .options("-Djava.io.tmpdir=" + temporary,
                              "-Djava.library.path=" + NOWHERE, "-Dvardelon.link.debug=true")
                          .run();
    Path extracted = outcome.extractedTo();
    String layer = "libportable_automation.so";
    String library = "libVardelonLink.so";
    List<String> expected = new ArrayList<>(Arrays.asList("-Dvardelon.link.library is not set",
        "extracting under " + temporary + " (java.io.tmpdir)",
        "extracting " + NATIVES + "linux-x86_64/ of " + jar + " into " + extracted,
        "extracted " + extracted.resolve(layer) + " (",
        "extracted " + extracted.resolve(library) + " (", "loading " + extracted.resolve(layer),
        "loading " + extracted.resolve(library), "loaded"));
    assertEquals(expected.size(), outcome.trace.size(), outcome::message);
    for (int i = 0; i < expected.size(); i++) {
      assertTrue(outcome.trace.get(i).startsWith(LoaderRun.TRACE_PREFIX + expected.get(i)),
          outcome::message);
    }
    assertTrue(outcome.trace.get(4).matches(".* bytes, SHA-256 [0-9a-f]{64} as listed\\)"),
        outcome::message);
  }

  static final String NO_FALLBACK = "; not java.library.path, as the jar carries the libraries of"
      + " linux-x86_64. Set -Dvardelon.link.tmpdir=<folder> to a folder that only you (or root) can"
      + " write to, -Dvardelon.link.library=<file>, or -Dvardelon.link.useLibraryPath=true to look"
      + " on java.library.path.";

  /**
   * Every place fails: the message names each and why; `jar` is a changed shipped jar. A jar
   * without this platform's libraries goes on to java.library.path, one that has them does not.
   */
  private void assertEveryPlaceNamed(Path jar, String packedFailure, String... options)
      throws Exception {
    Outcome outcome =
        new LoaderRun(jar)
            .options(options)
            .options("-Djava.io.tmpdir=" + temporary(), "-Djava.library.path=" + NOWHERE)
            .run();
    assertEquals(3, outcome.exitCode, outcome::message);
    String rest = packedFailure.endsWith("(not packed for this platform)")
        ? "; libVardelonLink.so on java.library.path=" + NOWHERE
            + " (no VardelonLink in java.library.path: " + NOWHERE + ")" + ADVICE
        : NO_FALLBACK;
    assertEquals("Cannot load the VardelonLink native library; tried -Dvardelon.link.library (not"
            + " set); " + packedFailure.replace("JAR", jar.toString()) + rest,
        outcome.message());
  }

  @Test
  void aJarWithoutNativesNamesEveryPlaceTried() throws Exception {
    assertEveryPlaceNamed(
        jarChanged(NATIVES, null), NATIVES + "linux-x86_64/ in JAR (not packed for this platform)");
  }

  @Test
  void anotherProcessorNamesItsFolder() throws Exception {
    assertEveryPlaceNamed(jarCopy(), NATIVES + "linux-sparc/ in JAR (not packed for this platform)",
        "-Dos.arch=sparc");
  }

  @ParameterizedTest
  // clang-format off
  @CsvSource(delimiter = '|', value = {
      "5 <sha> libVardelonLink.so         | libVardelonLink.so is longer than the 5 bytes the index says",
      "999999999 <sha> libVardelonLink.so | extracted <size> bytes of libVardelonLink.so, the index says 999999999",
      "<size> <zero> libVardelonLink.so   | the SHA-256 of the extracted libVardelonLink.so is <sha>, the index says <zero>",
      "10 <sha> ../libVardelonLink.so     | bad line in /<natives>linux-x86_64/index: \"10 <sha> ../libVardelonLink.so\"",
      "ten <sha> libVardelonLink.so       | bad line in /<natives>linux-x86_64/index: \"ten <sha> libVardelonLink.so\"",
      "<size> libVardelonLink.so          | bad line in /<natives>linux-x86_64/index: \"<size> libVardelonLink.so\"",
      "<size> <sha> libMissing.so\\n<size> <sha> libVardelonLink.so | /<natives>linux-x86_64/libMissing.so is listed in the index but not packed",
      "''                                 | the index lists no libVardelonLink.so",
      "<huge>                             | /<natives>linux-x86_64/index is larger than 65536 bytes"})
  void aDamagedJarSaysWhatIsWrong(String index, String why) throws Exception {
    // clang-format on
    String[][] replacements = {{"\\n", "\n"}, {"<size>", Long.toString(Files.size(LIBRARY))},
        {"<sha>", ExtractionSafetyTest.sha256(LIBRARY)},
        {"<zero>", String.join("", Collections.nCopies(64, "0"))}, {"<natives>", NATIVES},
        {"<huge>", String.join("", Collections.nCopies(70_000, "\n"))}};
    for (String[] replacement : replacements) {
      index = index.replace(replacement[0], replacement[1]);
      why = why.replace(replacement[0], replacement[1]);
    }
    Path jar = jarChanged(NATIVES + "linux-x86_64/index", index + "\n");
    assertEveryPlaceNamed(jar, NATIVES + "linux-x86_64/ in JAR (" + why + ")");
  }

  @Test
  void aJarUnderAFolderEndingInABangIsReadItself() throws Exception {
    // The victim's jar lies in app!/ of a folder others may add to; a jar: URL of it would be
    // split at the first "!/" and read the file app, which the other user makes there.
    OtherUser.run("chmod", "755", folder.toString());
    Path shared = Files.createDirectories(folder.resolve("shared"));
    OtherUser.run("chmod", "1777", shared.toString());
    Path jar = Files.copy(
        LINK_JAR, Files.createDirectories(shared.resolve("app!")).resolve(LINK_JAR.getFileName()));
    Path planted = folder.resolve("planted.jar");
    try (FileSystem zip = FileSystems.newFileSystem(
             URI.create("jar:" + planted.toUri()), Collections.singletonMap("create", "true"))) {
      Path index = zip.getPath(NATIVES + "linux-x86_64/index");
      Files.createDirectories(index.getParent());
      Files.write(index, "1 libOther.so\n".getBytes(StandardCharsets.UTF_8));
    }
    OtherUser.run("chmod", "644", planted.toString());
    Path shorter = shared.resolve("app");
    if (OtherUser.root()) {
      try (OtherUser attacker = OtherUser.create()) {
        assertEquals(0, attacker.start("cp", planted.toString(), shorter.toString()).waitFor());
        runAndExpectTheJarItself(jar);
      }
    } else {
      Files.copy(planted, shorter);
      runAndExpectTheJarItself(jar);
    }
  }

  private void runAndExpectTheJarItself(Path jar) throws Exception {
    Outcome outcome = new LoaderRun(jar)
                          .options("-Djava.io.tmpdir=" + temporary(),
                              "-Djava.library.path=" + NOWHERE, "-Dvardelon.link.debug=true")
                          .run();
    Path extracted = outcome.extractedTo();
    assertTrue(outcome.trace.contains(LoaderRun.TRACE_PREFIX + "extracting " + NATIVES
                   + "linux-x86_64/ of " + jar + " into " + extracted),
        outcome::message);
  }
}
