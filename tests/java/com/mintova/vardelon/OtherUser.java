package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * A second local user, made for one test and removed after it: the attacker of the loader's
 * safety tests. Only root can make one; elsewhere the test is skipped with a message saying so.
 */
final class OtherUser implements AutoCloseable {
  final String name;
  final int uid;

  private OtherUser(String name, int uid) {
    this.name = name;
    this.uid = uid;
  }

  static boolean root() throws IOException {
    return (Integer) Files.getAttribute(Paths.get("/proc/self"), "unix:uid") == 0;
  }

  static OtherUser create() throws IOException, InterruptedException {
    assumeTrue(root(), "a second local user needs root to create it; run the suite as root");
    for (String tool :
        Arrays.asList("/usr/sbin/useradd", "/usr/sbin/userdel", "/usr/sbin/runuser")) {
      assumeTrue(Files.isExecutable(Paths.get(tool)), tool + " is missing: no second local user");
    }
    String name = String.format("vdl%08x", new SecureRandom().nextInt());
    run("/usr/sbin/useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name);
    String uid = run("id", "-u", name).trim();
    return new OtherUser(name, Integer.parseInt(uid));
  }

  /** Starts a command as this user. */
  Process start(String... command) throws IOException {
    List<String> asUser = new ArrayList<>(Arrays.asList("/usr/sbin/runuser", "-u", name, "--"));
    asUser.addAll(Arrays.asList(command));
    return new ProcessBuilder(asUser).redirectErrorStream(true).start();
  }

  @Override
  public void close() throws IOException {
    try {
      run("/usr/sbin/userdel", name);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new IOException("interrupted while removing user " + name, e);
    }
  }

  /** Runs a command to its end; its output, or a failed assertion if it fails. */
  static String run(String... command) throws IOException, InterruptedException {
    Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
    String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
    process.waitFor(60, TimeUnit.SECONDS);
    assertEquals(0, process.exitValue(), () -> String.join(" ", command) + ": " + output);
    return output;
  }
}
