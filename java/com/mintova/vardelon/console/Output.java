package com.mintova.vardelon.console;

import java.io.OutputStream;
import java.io.PrintStream;
import java.io.UnsupportedEncodingException;
import java.nio.charset.Charset;
import java.nio.charset.CharsetEncoder;

/**
 * Lines of text for one stream in one character set. What the set cannot show, and any control
 * character but the line break, is written as \\uXXXX, the escape that the value syntax reads
 * back: nothing is lost or replaced by a question mark, whatever the locale.
 */
final class Output {
  private final PrintStream stream;
  private final CharsetEncoder encoder;

  Output(OutputStream stream, Charset charset) {
    try {
      this.stream = new PrintStream(stream, true, charset.name());
    } catch (UnsupportedEncodingException e) {
      throw new IllegalArgumentException(e);
    }
    this.encoder = charset.newEncoder();
  }

  void line(String text) { stream.println(printable(text)); }

  /** Writes without a line break, for a prompt. */
  void print(String text) {
    stream.print(printable(text));
    stream.flush();
  }

  void flush() { stream.flush(); }

  String printable(String text) {
    StringBuilder shown = null;
    for (int at = 0; at < text.length(); at++) {
      char c = text.charAt(at);
      boolean surrogatePair = Character.isHighSurrogate(c) && at + 1 < text.length()
          && Character.isLowSurrogate(text.charAt(at + 1));
      String unit = surrogatePair ? text.substring(at, at + 2) : String.valueOf(c);
      if (canShow(c, unit)) {
        if (shown != null) {
          shown.append(unit);
        }
      } else {
        if (shown == null) {
          shown = new StringBuilder(text.substring(0, at));
        }
        for (char escaped : unit.toCharArray()) {
          shown.append(String.format("\\u%04x", (int) escaped));
        }
      }
      at += unit.length() - 1;
    }
    return shown == null ? text : shown.toString();
  }

  private boolean canShow(char c, String unit) {
    if (c == '\n') {
      return true;
    }
    if (Character.isISOControl(c)) {
      return false;
    }
    return c < 0x80 || encoder.canEncode(unit);
  }
}
