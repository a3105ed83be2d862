package com.mintova.vardelon.console;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import com.mintova.vardelon.ChildJvm;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

/**
 * The console's jar run as people run it: java -jar, in a process of its own with no locale, so
 * that exit statuses, the two streams and the character set are the real ones.
 */
class ConsoleJarTest {
  private static final String CONSOLE_JAR = System.getProperty("vardelon.test.consoleJar");
  private static final Path SOURCES = Paths.get(System.getProperty("vardelon.test.sourceDir"));

  /** What a run gave: its status and both streams, as bytes decoded as UTF-8. */
  private static final class Run {
    int status;
    String out;
    String err;
  }

  private static Run console(String input, String... args) throws Exception {
    List<String> command = new ArrayList<>(ChildJvm.command("-jar", CONSOLE_JAR));
    command.addAll(Arrays.asList(args));
    ProcessBuilder builder = new ProcessBuilder(command).directory(SOURCES.toFile());
    // A minimal system: no locale, so the standard streams are ASCII.
    builder.environment().keySet().removeIf(name -> name.equals("LANG") || name.startsWith("LC_"));
    Process process = builder.start();
    try (OutputStream stdin = process.getOutputStream()) {
      stdin.write(input.getBytes(StandardCharsets.UTF_8));
    }
    Run run = new Run();
    ByteArrayOutputStream err = new ByteArrayOutputStream();
    Thread errReader = new Thread(() -> copy(process.getErrorStream(), err));
    errReader.start();
    run.out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    errReader.join();
    run.err = new String(err.toByteArray(), StandardCharsets.UTF_8);
    run.status = process.waitFor();
    return run;
  }

  private static void copy(InputStream from, OutputStream to) {
    try {
      from.transferTo(to);
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
  }

  @Test
  void printsWhatAnAsciiTerminalCannotShowAsEscapes() throws Exception {
    Run run = console("", "connect", "open examples/demo.model", "get $ Title", "names 7");
    assertEquals(
        "connected\n2\nString \"Pr\\u00fcfstand S\\u00fcd \\u2013 Motor 2, 20 \\u00b0C\"\n",
        run.out);
    assertEquals(1, run.status);
    assertEquals("argument 4: names: no variables\n", run.err);
  }

  @Test
  void hostileInputEndsNothing() throws Exception {
    Run run = console("connect\nset 1 \u0001\u0001\u0001\u0001\u0001\u0001\u0001\u0001N 5\n"
            + "set 1 \"\u00e9\\u00e9\" [[1, 2], [3]\nset 1 T \"\u00e9\\u00e9\"\nget 1 T\n",
        "--keep-going");
    assertEquals(2, run.status);
    assertEquals("connected\nString \"\\u00e9\\u00e9\"\n", run.out);
    assertFalse(run.err.contains("Exception"), run.err);
    assertEquals("line 2: control character U+0001 at column 7; in text, write it as \\u0001\n"
            + "line 3: a matrix must end with ]; usage: set <instance> <name> <value>\n",
        run.err);
  }

  @Test
  void versionIsTheJarsOwn() throws Exception {
    String version;
    try (JarFile jar = new JarFile(new File(CONSOLE_JAR))) {
      Attributes manifest = jar.getManifest().getMainAttributes();
      version = manifest.getValue(Attributes.Name.IMPLEMENTATION_VERSION);
      assertEquals(VardelonConsole.class.getName(), manifest.getValue(Attributes.Name.MAIN_CLASS));
      assertNotNull(jar.getEntry("org/jline/reader/LineReader.class"));
      assertNotNull(jar.getEntry("com/mintova/vardelon/VardelonLink.class"));
    }
    assertNotNull(version);
    Run run = console("", "--version");
    assertEquals("VardelonLink " + version + "\n", run.out);
    assertEquals(0, run.status);
  }

  @Test
  void theLibrarysJarHoldsNoConsole() throws Exception {
    try (JarFile jar = new JarFile(System.getProperty("vardelon.test.linkJar"))) {
      assertFalse(jar.stream().anyMatch(entry
          -> entry.getName().contains("/console/") || entry.getName().startsWith("org/jline/")));
    }
  }
}
