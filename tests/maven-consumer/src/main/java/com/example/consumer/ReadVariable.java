package com.example.consumer;

import com.mintova.vardelon.VardelonLink;

/** Connects, prints the version, reads a variable, writes it and reads it back. */
public final class ReadVariable {
  private ReadVariable() {}

  public static void main(String[] args) {
    try (VardelonLink vardelon = new VardelonLink()) {
      if (!vardelon.connect()) {
        fail("connect() returned false");
      }
      System.out.println("version: " + vardelon.version());
      Object speed = vardelon.variableValue(1, "Speed");
      System.out.println("Speed: " + speed);
      vardelon.setVariableValue(1, "Speed", 20.5);
      Object written = vardelon.variableValue(1, "Speed");
      System.out.println("Speed after writing 20.5: " + written);
      if (!Double.valueOf(20.5).equals(written)) {
        fail("read back " + written);
      }
    }
  }

  private static void fail(String why) {
    System.err.println("FAILED: " + why);
    System.exit(1);
  }
}
