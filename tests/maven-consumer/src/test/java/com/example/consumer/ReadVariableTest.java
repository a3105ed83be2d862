package com.example.consumer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.mintova.vardelon.VardelonLink;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.extension.ExtendWith;

/** ReadVariable's calls as a test, checked against the replay's report at the end. */
@ExtendWith(ReplayReportIsEmpty.class)
class ReadVariableTest {
  @Test
  void writesSpeedAndReadsItBack() {
    try (VardelonLink vardelon = new VardelonLink()) {
      assertTrue(vardelon.connect());
      System.out.println("version: " + vardelon.version());
      System.out.println("Speed: " + vardelon.variableValue(1, "Speed"));
      vardelon.setVariableValue(1, "Speed", 20.5);
      assertEquals(20.5, vardelon.variableValue(1, "Speed"));
    }
  }
}
