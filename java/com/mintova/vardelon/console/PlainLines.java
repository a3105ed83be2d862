package com.mintova.vardelon.console;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

/**
 * Lines of UTF-8 text from a stream, the way scripts are read; with a prompt, the fallback for a
 * terminal that line editing cannot drive.
 */
final class PlainLines implements LineSource {
  private final BufferedReader reader;
  private final Output prompt;

  /**
   * @param in the stream to read
   * @param prompt where to print the prompt before each line, or null for none
   */
  PlainLines(InputStream in, Output prompt) {
    this.reader = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8));
    this.prompt = prompt;
  }

  @Override
  public String readLine() throws IOException {
    if (prompt != null) {
      prompt.print(VardelonConsole.PROMPT);
    }
    return reader.readLine();
  }

  @Override
  public boolean isInteractive() {
    return prompt != null;
  }

  @Override
  public void close() {
    // The stream belongs to the caller.
  }
}
