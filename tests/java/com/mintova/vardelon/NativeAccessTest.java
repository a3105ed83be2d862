package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Java 24 and later warn when code loads a native library without native access granted. The
 * console's jar grants it itself; a program grants it as the README shows, on the class path or
 * on the module path. Runs where Temurin 25 is installed, and says so where it is not.
 */
class NativeAccessTest {
  static final Path JAVA_25 = Paths.get("/usr/lib/jvm/temurin-25-jdk-amd64/bin/java");
  private static final Path SOURCES = Paths.get(System.getProperty("vardelon.test.sourceDir"));

  @ParameterizedTest(name = "{0}")
  // clang-format off
  @CsvSource(delimiter = '|', value = {
      "the console's jar                         | -jar CONSOLE",
      "an example on the class path              | --enable-native-access=ALL-UNNAMED -cp LINK EXAMPLE",
      "an example with the jar on the module path | --module-path LINK --add-modules com.mintova.vardelon --enable-native-access=com.mintova.vardelon EXAMPLE"})
  void noWarningUnderJava25(String what, String arguments) throws Exception {
    // clang-format on
    assumeTrue(Files.isExecutable(JAVA_25), JAVA_25 + " is not installed: Java 25 not checked");
    List<String> command = new ArrayList<>(Arrays.asList(JAVA_25.toString(), "-Xcheck:jni"));
    boolean console = arguments.contains("CONSOLE");
    for (String argument : arguments.split(" ")) {
      command.add(
          argument.replace("CONSOLE", System.getProperty("vardelon.test.consoleJar"))
              .replace("LINK", LoaderRun.LINK_JAR.toString())
              .replace("EXAMPLE", SOURCES.resolve("examples/ReadVariables.java").toString()));
    }
    Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
    if (console) {
      process.getOutputStream().write("connect\nnames 1\n".getBytes(StandardCharsets.UTF_8));
    }
    process.getOutputStream().close();
    String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    assertTrue(process.waitFor(120, TimeUnit.SECONDS), output);
    assertEquals(0, process.exitValue(), output);
    assertTrue(output.contains("Speed"), output);
    assertTrue(!output.contains("WARNING"), output);
  }
}
