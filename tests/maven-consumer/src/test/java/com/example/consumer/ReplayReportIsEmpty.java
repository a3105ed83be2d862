package com.example.consumer;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import org.junit.jupiter.api.extension.AfterAllCallback;
import org.junit.jupiter.api.extension.ExtensionContext;

/**
 * Fails the test class when the Vardelon simulator's replay found a difference between the calls
 * the tests made and the recording: the replay's report must be empty once the class is done. The
 * report is the system property vardelon.replay.report, else the environment variable
 * VARDELON_SIMULATOR_REPLAY_REPORT; with neither, there is no replay to check. Close or disconnect
 * every VardelonLink before the class ends: the recorded calls that were never made are reported
 * when the program lets go of the application.
 */
public final class ReplayReportIsEmpty implements AfterAllCallback {
  @Override
  public void afterAll(ExtensionContext context) throws IOException {
    String path = System.getProperty("vardelon.replay.report",
        System.getenv("VARDELON_SIMULATOR_REPLAY_REPORT"));
    if (path == null || path.isEmpty()) {
      return;
    }
    Path report = Paths.get(path);
    if (!Files.exists(report)) {
      throw new AssertionError("No replay report at " + report + ": did the replay run?");
    }
    String differences = new String(Files.readAllBytes(report), StandardCharsets.UTF_8);
    if (!differences.isEmpty()) {
      throw new AssertionError("The replay found differences (" + report + "):\n" + differences);
    }
  }
}
