package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * Ending the connection while other threads are inside the peer class: a call either completes
 * against the server object it started with or gives its neutral value, and the JVM lives on.
 */
class ConnectionEndingTest {
  private static String run(String scenario) throws Exception {
    Process process =
        new ProcessBuilder(ChildJvm.command("-cp",
                               System.getProperty("vardelon.test.linkJar") + File.pathSeparator
                                   + System.getProperty("vardelon.test.testJar"),
                               ConnectionEndingProbe.class.getName(), scenario))
            .redirectError(ProcessBuilder.Redirect.DISCARD)
            .start();
    byte[] output = process.getInputStream().readAllBytes();
    assertTrue(process.waitFor(120, TimeUnit.SECONDS), "the probe JVM did not finish");
    String printed = new String(output, StandardCharsets.UTF_8);
    assertEquals(0, process.exitValue(), printed);
    return printed;
  }

  @Test
  void readersSurviveDisconnectQuitAndConnectCycles() throws Exception {
    assertEquals("cycles true, good true, wrong []\n", run("cycles"));
  }

  @Test
  void threadsClosingAtOnceEndTheConnectionOnce() throws Exception {
    assertEquals("connected after false, good true, wrong []\n", run("closeTogether"));
  }
}
