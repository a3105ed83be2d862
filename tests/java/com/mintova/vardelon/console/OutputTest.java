package com.mintova.vardelon.console;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.ByteArrayOutputStream;
import java.nio.charset.Charset;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Text in the character set of the stream, the rest escaped as the value syntax reads it. */
class OutputTest {
  @ParameterizedTest
  // clang-format off
  @CsvSource(delimiter = '|', value = {
      "US-ASCII   | plain text          | plain text",
      "US-ASCII   | Pr\u00fcfstand 20 \u00b0C | Pr\\u00fcfstand 20 \\u00b0C",
      "ISO-8859-1 | Pr\u00fcfstand \u2013 20 \u00b0C | Pr\u00fcfstand \\u2013 20 \u00b0C",
      "UTF-8      | Pr\u00fcfstand \u2013 \ud83d\ude00 | Pr\u00fcfstand \u2013 \ud83d\ude00",
      "US-ASCII   | face \ud83d\ude00       | face \\ud83d\\ude00",
      "UTF-8      | lone \ud800 half      | lone \\ud800 half",
      "UTF-8      | bell \u0007 escape \u001b[2J | bell \\u0007 escape \\u001b[2J",
      "UTF-8      | next \u0085 line      | next \\u0085 line"})
  // clang-format on
  void
  escapesWhatTheCharacterSetCannotShow(String charset, String text, String written) {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    Output output = new Output(bytes, Charset.forName(charset));
    output.line(text + "\n" + text);
    assertEquals(
        written + "\n" + written + "\n", new String(bytes.toByteArray(), Charset.forName(charset)));
  }
}
