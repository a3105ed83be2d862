package com.mintova.vardelon.console;

import static org.junit.jupiter.api.Assertions.fail;

import java.util.Random;
import org.junit.jupiter.api.Test;

/**
 * Lines made of the characters that matter to the console's reading, in random order: each is
 * read or refused with IllegalArgumentException, never another exception.
 */
class HostileInputTest {
  private static final String ALPHABET = "set 1 N\"\\[],:u00e9int:byte:float:boolean:true-.5e9"
      + "\t\u0001\u001b\u007f\u0085\u00a0\u2028\u3000\ud83d\ude00\ud800$#";

  @Test
  void everyLineIsReadOrRefused() {
    Random random = new Random(20261212);
    for (int i = 0; i < 50_000; i++) {
      StringBuilder line = new StringBuilder();
      for (int length = random.nextInt(24); length > 0; length--) {
        line.append(ALPHABET.charAt(random.nextInt(ALPHABET.length())));
      }
      try {
        CommandLine words = new CommandLine(line.toString());
        for (int word = 0; word < words.size(); word++) {
          ValueParser.split(words.rest(word));
          ValueParser.parse(words.rest(word));
        }
      } catch (IllegalArgumentException refused) {
        // the console reports it with the command's usage
      } catch (RuntimeException e) {
        fail("\"" + ValueFormatter.quote(line.toString()) + "\" threw " + e);
      }
    }
  }
}
