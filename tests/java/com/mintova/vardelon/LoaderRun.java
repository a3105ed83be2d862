package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * One run of {@link LoaderProbe} in a JVM of its own (a library loads once per JVM), set up as a
 * test needs: class path, JVM options, environment, umask, working folder. The build passes the
 * paths of the shipped jar, the test jar and the built library as system properties.
 */
final class LoaderRun {
  static final Path LINK_JAR = Paths.get(System.getProperty("vardelon.test.linkJar"));
  static final Path TEST_JAR = Paths.get(System.getProperty("vardelon.test.testJar"));
  static final Path LIBRARY = Paths.get(System.getProperty("vardelon.test.library"));
  static final String TRACE_PREFIX = "vardelon.link: ";

  private final List<Path> classPath = new ArrayList<>();
  private final List<String> options = new ArrayList<>();
  private final Map<String, String> environment = new HashMap<>();
  private final List<String> probeArguments = new ArrayList<>();
  private final List<String> prefix = new ArrayList<>();
  private final List<String> shellSetup = new ArrayList<>();
  private Path workingFolder;

  /** A run with `linkJar` on the class path before the test jar. */
  LoaderRun(Path linkJar) {
    classPath.add(linkJar);
    classPath.add(TEST_JAR);
  }

  /** Puts a jar before all others on the class path. */
  LoaderRun first(Path jar) {
    classPath.add(0, jar);
    return this;
  }

  /** Adds JVM options; empty ones are left out. */
  LoaderRun options(String... more) {
    for (String option : more) {
      if (!option.isEmpty()) {
        options.add(option);
      }
    }
    return this;
  }

  LoaderRun environment(String name, String value) {
    environment.put(name, value);
    return this;
  }

  LoaderRun umask(String mask) { return shell("umask " + mask); }

  /** A shell command run before the JVM starts, in the process that becomes the JVM. */
  LoaderRun shell(String setup) {
    shellSetup.add(setup);
    return this;
  }

  /** A command that starts the rest, such as unshare. */
  LoaderRun prefix(String... command) {
    prefix.addAll(Arrays.asList(command));
    return this;
  }

  LoaderRun in(Path folder) {
    workingFolder = folder;
    return this;
  }

  /** Makes the probe keep running after loading until its standard input is closed. */
  LoaderRun holding() {
    probeArguments.add("hold");
    return this;
  }

  Process start() throws IOException {
    List<String> command = new ArrayList<>(prefix);
    if (!shellSetup.isEmpty()) {
      command.addAll(
          Arrays.asList("sh", "-c", String.join(" && ", shellSetup) + " && exec \"$@\"", "sh"));
    }
    command.addAll(ChildJvm.command());
    command.addAll(options);
    command.add("-cp");
    StringBuilder path = new StringBuilder();
    for (Path jar : classPath) {
      path.append(path.length() == 0 ? "" : File.pathSeparator).append(jar);
    }
    command.add(path.toString());
    command.add(LoaderProbe.class.getName());
    command.addAll(probeArguments);
    ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
    // The per-user cache folder follows user.home in the tests, not the caller's settings.
    builder.environment().remove("XDG_CACHE_HOME");
    builder.environment().putAll(environment);
    if (workingFolder != null) {
      builder.directory(workingFolder.toFile());
    }
    return builder.start();
  }

  Outcome run() throws IOException, InterruptedException { return finish(start()); }

  static Outcome finish(Process process) throws IOException, InterruptedException {
    byte[] output = process.getInputStream().readAllBytes();
    assertTrue(process.waitFor(60, TimeUnit.SECONDS), "the probe JVM did not finish");
    return new Outcome(process.exitValue(), new String(output, StandardCharsets.UTF_8));
  }

  /** Reads a holding probe's output up to "holding". */
  static Outcome untilHolding(Process process) throws IOException {
    BufferedReader reader =
        new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
    StringBuilder output = new StringBuilder();
    for (String line = reader.readLine(); line != null && !line.equals("holding");
         line = reader.readLine()) {
      output.append(line).append('\n');
    }
    return new Outcome(0, output.toString());
  }

  /** What a probe printed: the loader's trace lines apart from the probe's own. */
  static final class Outcome {
    final int exitCode;
    final List<String> lines = new ArrayList<>();
    final List<String> trace = new ArrayList<>();

    Outcome(int exitCode, String output) {
      this.exitCode = exitCode;
      for (String line : output.trim().split("\n")) {
        (line.startsWith(TRACE_PREFIX) ? trace : lines).add(line);
      }
    }

    String message() {
      List<String> all = new ArrayList<>(trace);
      all.addAll(lines);
      return String.join("\n", all);
    }

    /** The mapped library files: the library and the layer. */
    List<Path> files() {
      assertEquals("loaded", lines.get(0), this::message);
      assertEquals(3, lines.size(), () -> "the library and the layer: " + message());
      List<Path> files = new ArrayList<>();
      for (String line : lines.subList(1, lines.size())) {
        files.add(Paths.get(line.split(" ")[0]));
      }
      return files;
    }

    /** The folders of the mapped library files. */
    List<Path> folders() {
      List<Path> folders = new ArrayList<>();
      for (Path file : files()) {
        folders.add(file.getParent());
      }
      return folders;
    }

    /** The folder the packed libraries were extracted to, checked to hold both. */
    Path extractedTo() {
      List<Path> folders = folders();
      assertEquals(
          folders.get(0), folders.get(1), () -> "the layer beside the library: " + message());
      return folders.get(0);
    }

    /** The folder and file permissions of each mapped file, "rwx------ r--------". */
    List<String> permissions() {
      files();
      List<String> permissions = new ArrayList<>();
      for (String line : lines.subList(1, lines.size())) {
        permissions.add(line.substring(line.indexOf(' ') + 1));
      }
      return permissions;
    }
  }
}
