package com.mintova.vardelon.console;

import java.io.Console;
import java.lang.reflect.Method;

/** Whether a person sits at standard input and output. */
final class Terminals {
  private Terminals() {}

  /**
   * True when both standard input and output are a terminal. Java 22 and later give a Console
   * for other streams too, and tell a terminal by Console.isTerminal().
   */
  static boolean isInteractive() {
    Console console = System.console();
    if (console == null) {
      return false;
    }
    try {
      Method isTerminal = Console.class.getMethod("isTerminal");
      return (Boolean) isTerminal.invoke(console);
    } catch (ReflectiveOperationException | RuntimeException e) {
      return true; // before Java 22, a Console means a terminal
    }
  }
}
