package com.mintova.vardelon.console;

/**
 * The one definition of a blank that separates words and values, and that trimming removes:
 * Java's whitespace (space, tab, line breaks and the Unicode space separators other than the
 * no-break spaces).
 */
final class Blanks {
  /** The same set as a regular expression class, for splitting with patterns. */
  static final String PATTERN = "\\p{javaWhitespace}";

  private Blanks() {}

  static boolean isBlank(char c) { return Character.isWhitespace(c); }

  /** The text without blanks at either end. */
  static String strip(String text) {
    int start = 0;
    int end = text.length();
    while (start < end && isBlank(text.charAt(start))) {
      start++;
    }
    while (end > start && isBlank(text.charAt(end - 1))) {
      end--;
    }
    return text.substring(start, end);
  }
}
