package com.mintova.vardelon.console;

import java.util.ArrayList;
import java.util.List;

/**
 * One command line split at blanks: the command's name and its words, with the rest of the line
 * after any word still available as typed. A line holding a control character other than a blank
 * is refused whole, for it would show as something else than it is. A missing or malformed word
 * throws IllegalArgumentException, which the console answers with the command's usage.
 */
final class CommandLine {
  private final String text;
  /** Where each word starts and ends in the text. */
  private final List<int[]> spans = new ArrayList<int[]>();

  CommandLine(String text) {
    this.text = text;
    for (int at = 0; at < text.length(); at++) {
      refuseControl(text.charAt(at), at);
    }
    int at = 0;
    while (true) {
      while (at < text.length() && Blanks.isBlank(text.charAt(at))) {
        at++;
      }
      if (at == text.length()) {
        return;
      }
      int start = at;
      while (at < text.length() && !Blanks.isBlank(text.charAt(at))) {
        at++;
      }
      spans.add(new int[] {start, at});
    }
  }

  /** Tabs and line breaks are blanks; any other control character refuses the line. */
  private static void refuseControl(char c, int at) {
    if (Character.isISOControl(c) && c != '\t' && c != '\n' && c != '\r') {
      throw new IllegalArgumentException(
          String.format("control character U+%04X at column %d; in text, write it as \\u%04x",
              (int) c, at + 1, (int) c));
    }
  }

  boolean isBlank() { return spans.isEmpty(); }

  /** A line whose first word starts with #. */
  boolean isComment() { return !isBlank() && name().startsWith("#"); }

  String name() { return word(0); }

  int size() { return spans.size(); }

  /** The line as typed, without the blanks around it. */
  String text() { return Blanks.strip(text); }

  String word(int index) {
    if (index >= spans.size()) {
      throw new IllegalArgumentException((String) null);
    }
    int[] span = spans.get(index);
    return text.substring(span[0], span[1]);
  }

  int integer(int index) {
    try {
      return Integer.parseInt(word(index));
    } catch (NumberFormatException e) {
      throw new IllegalArgumentException("not a number: \"" + word(index) + "\"");
    }
  }

  /** The words from `from` on, each a number. */
  int[] integers(int from) {
    int[] numbers = new int[Math.max(0, spans.size() - from)];
    for (int i = 0; i < numbers.length; i++) {
      numbers[i] = integer(from + i);
    }
    return numbers;
  }

  /** The text from word `index` to the end of the last word, as typed; it must not be empty. */
  String rest(int index) {
    word(index);
    return text.substring(spans.get(index)[0], spans.get(spans.size() - 1)[1]);
  }
}
