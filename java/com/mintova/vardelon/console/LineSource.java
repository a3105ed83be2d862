package com.mintova.vardelon.console;

import java.io.Closeable;
import java.io.IOException;

/** Where the console's lines come from: a script, a terminal. */
interface LineSource extends Closeable {
  /** The next line, or null at the end of the input. */
  String readLine() throws IOException;

  /** Whether a person types the lines, so that a failure does not end the session. */
  boolean isInteractive();
}
