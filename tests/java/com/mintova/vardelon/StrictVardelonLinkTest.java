package com.mintova.vardelon;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** The throwing API against the simulator: what each kind of failure raises, and with what. */
class StrictVardelonLinkTest extends SimulatorTest {
  private static final int DISP_E_EXCEPTION = 0x80020009;
  private static final int DISP_E_UNKNOWNNAME = 0x80020006;
  private static final int E_INVALIDARG = 0x80070057;

  private final StrictVardelonLink strict = new StrictVardelonLink(link);

  @BeforeEach
  void startFromTheDemoValues() {
    link.quit();
    strict.connect();
  }

  @AfterEach
  void listenNoMore() {
    VardelonLink.setDiagnosticListener(null);
  }

  private static VardelonException raised(Executable call) {
    return assertThrows(VardelonException.class, call);
  }

  /** The exception's fields, as one text to compare. */
  private static String fields(VardelonException e) {
    return e.method() + " " + e.instance() + " " + e.variable() + " " + hex(e.code()) + " "
        + hex(e.exceptionCode()) + " " + e.source();
  }

  private static String hex(Integer code) {
    return code == null ? "-" : "0x" + Integer.toHexString(code);
  }

  @Test
  void eachFailureRaisesWithWhatItConcerned() {
    // clang-format off
    Object[][] cases = {
        {(Executable) () -> strict.open("/no/such.model"),
            "open null null 0x80020009 0x80070002 Vardelon.Application",
            "open: Invoke error 0x80020009: cannot read /no/such.model"},
        {(Executable) () -> strict.execute("frobnicate 1"),
            "execute null null 0x80020009 0x80070057 Vardelon.Application",
            "execute: Invoke error 0x80020009: line 1: unknown command \"frobnicate\""},
        {(Executable) () -> strict.reload(4711),
            "reload 4711 null 0x80020009 0x80070057 Vardelon.Application",
            "reload: Invoke error 0x80020009: instance 4711 was not loaded from a model file"},
        {(Executable) () -> strict.variableValue(1, "NoSuch"),
            "variableValue 1 NoSuch 0x80020009 0x80020006 Vardelon.Application",
            "variableValue: Invoke error 0x80020009: instance 1 has no variable \"NoSuch\""},
        {(Executable) () -> strict.uvoVariableValue("NoSuch"),
            "uvoVariableValue null NoSuch 0x80020009 0x80020006 Vardelon.Application",
            "uvoVariableValue: Invoke error 0x80020009: the engine has no variable \"NoSuch\""},
        // Refused by the application, and silent on standard error.
        {(Executable) () -> strict.setVariableValue(1, "", 1.0),
            "setVariableValue 1  0x80020009 0x80070057 Vardelon.Application",
            "setVariableValue: Invoke error 0x80020009: instance 1: the variable's name is empty"},
        // Refused by the library: nothing is sent.
        {(Executable) () -> strict.setVariableValue(1, "Speed", 99L),
            "setVariableValue 1 Speed - - null",
            "setVariableValue: Unrecognized Java object class"},
        {(Executable) () -> strict.setVariableValue(1, "Count", new int[][] {{1}, {2, 3}}),
            "setVariableValue 1 Count - - null",
            "setVariableValue: Row 1 of a Java matrix has 2 elements, more than the 1 of row 0"},
        {(Executable) () -> strict.setVariableValues(1, new int[] {0, 1}, new Object[] {99.5, 99L}),
            "setVariableValues 1 null - - null",
            "setVariableValues: Unrecognized Java object class"},
        {(Executable) () -> strict.variableValues(1, new int[] {0, 99}),
            "variableValues 1 null - - null", "variableValues: Unknown OLE variant type (0) for variable number 99"},
        // A value of another type than the one asked for.
        {(Executable) () -> strict.doubleValue(1, "Label"), "variableValue 1 Label - - null",
            "variableValue: Label holds String, not Double"},
        {(Executable) () -> strict.intValue(1, "Speed"), "variableValue 1 Speed - - null",
            "variableValue: Speed holds Double, not Integer"},
        {(Executable) () -> strict.matrixValue(1, "Grid", int[][].class),
            "variableValue 1 Grid - - null", "variableValue: Grid holds double[][], not int[][]"},
        {(Executable) () -> strict.uvoVariableValue("Solver", Double.class),
            "uvoVariableValue null Solver - - null",
            "uvoVariableValue: Solver holds String, not Double"},
    };
    // clang-format on
    for (Object[] row : cases) {
      VardelonException e = raised((Executable) row[0]);
      assertEquals(row[1], fields(e), (String) row[2]);
      assertEquals(row[2], e.getMessage());
    }
    // None of the refused writes reached the application.
    assertEquals(12.5, strict.doubleValue(1, "Speed"));
    assertEquals(42, strict.intValue(1, "Count"));
  }

  @Test
  void aFailedReadCountsOnceThoughItReportsTwoLines() {
    List<Diagnostic> lines = raised(() -> strict.variableValue(1, "NoSuch")).diagnostics();
    assertEquals(2, lines.size());
    assertFalse(lines.get(0).isFollowOn());
    assertEquals("Unknown OLE variant type (0)", lines.get(1).line());
    assertTrue(lines.get(1).isFollowOn());
  }

  @Test
  void eachUnreadableSlotIsNamedByItsNumber() {
    List<Diagnostic> lines = raised(() -> strict.variableValues(1, new int[] {98, 0, 99}))
                                 .diagnostics();
    assertEquals(2, lines.size());
    assertEquals(98, lines.get(0).variableNumber());
    assertEquals(99, lines.get(1).variableNumber());
  }

  @Test
  void withoutConnectionEveryCallRaises() {
    strict.disconnect();
    // clang-format off
    Executable[] calls = {
        strict::version, () -> strict.execute("x"), () -> strict.open("x"),
        () -> strict.reload(1), strict::maximize, strict::minimize, strict::restoreSize,
        strict::show, strict::quit, () -> strict.variableNames(1),
        () -> strict.variableValue(1, "Speed"), () -> strict.variableValues(1, new int[] {0}),
        () -> strict.setVariableValue(1, "Speed", 1.0),
        () -> strict.setVariableValues(1, new int[] {0}, new Object[] {1.0}),
        () -> strict.setVariableChangeNotification(1, "Speed"), strict::uvoVariableNames,
        () -> strict.uvoVariableValue("Time"), () -> strict.uvoVariableValues(new int[] {0})};
    // clang-format on
    for (Executable call : calls) {
      VardelonException e = raised(call);
      assertTrue(e.getMessage().endsWith(": Not connected to Vardelon"), e.getMessage());
      assertNull(e.code());
    }
    assertFalse(strict.isConnected());
  }

  @Test
  void typedReadersGiveTheValueOfTheTypeAskedFor() {
    assertEquals(12.5, strict.doubleValue(1, "Speed"));
    assertEquals(42, strict.intValue(1, "Count"));
    assertTrue(strict.booleanValue(1, "Enabled"));
    assertEquals("Vardelon demo", strict.textValue(1, "Label"));
    assertArrayEquals(new double[][] {{1, 2, 3}, {4, 5, 6}},
        strict.matrixValue(1, "Grid", double[][].class));
    assertEquals("euler", strict.uvoVariableValue("Solver", String.class));
    assertThrows(IllegalArgumentException.class, () -> strict.matrixValue(1, "Grid", double[].class));
  }

  @Test
  void aStringValueKeepsEveryCharacterWhileANameMayHoldNoZero() {
    strict.setVariableValue(1, "Label", "abc\u0000def");
    assertEquals("abc\u0000def", strict.textValue(1, "Label"));
    assertThrows(IllegalArgumentException.class, () -> strict.variableValue(1, "Label\u0000x"));
    assertThrows(IllegalArgumentException.class, () -> strict.execute("set 1 Speed 1\u0000"));
    assertThrows(NullPointerException.class, () -> strict.open(null));
    assertEquals(12.5, strict.doubleValue(1, "Speed"));
  }

  @Test
  void namesAreEmptyRatherThanNullAndNullValuesStayNull() {
    strict.setVariableValue(1, "Nothing", null);
    assertNull(strict.variableValue(1, "Nothing"));
    assertEquals("Nothing holds null, not String",
        raised(() -> strict.textValue(1, "Nothing")).reason());
    assertTrue(strict.variableNames(1).length > 0);
  }

  @Test
  void aListenerKeepsHearingEveryLine() {
    List<Diagnostic> heard = Collections.synchronizedList(new ArrayList<>());
    VardelonLink.setDiagnosticListener(heard::add);
    VardelonException e = raised(() -> strict.variableValue(1, "NoSuch"));
    assertEquals(e.diagnostics(), heard);
    heard.clear();
    link.variableValue(1, "NoSuch");
    assertEquals(2, heard.size());
    // A listener that throws takes nothing away from the call's exception.
    VardelonLink.setDiagnosticListener(d -> {
      throw new IllegalStateException("a listener that fails");
    });
    assertEquals(DISP_E_UNKNOWNNAME, raised(() -> strict.variableValue(1, "NoSuch")).exceptionCode());
  }

  /**
   * Eight threads failing at once, each with its own variable and instance: every exception
   * holds its own call's lines and no other's, and the calls that succeed raise nothing.
   */
  @Test
  void eightThreadsKeepTheirFailuresApart() throws Exception {
    final int threads = 8;
    final int rounds = 200;
    ExecutorService pool = Executors.newFixedThreadPool(threads);
    CyclicBarrier start = new CyclicBarrier(threads);
    try {
      List<Future<Integer>> running = new ArrayList<>();
      for (int thread = 0; thread < threads; thread++) {
        final String missing = "Missing" + thread;
        final int instance = 1000 + thread;
        running.add(pool.submit(() -> {
          start.await();
          int failures = 0;
          for (int round = 0; round < rounds; round++) {
            VardelonException read = raised(() -> strict.variableValue(1, missing));
            assertEquals(missing, read.variable());
            for (Diagnostic line : read.diagnostics()) {
              assertEquals(missing, line.variable(), line.toString());
            }
            VardelonException reload = raised(() -> strict.reload(instance));
            assertEquals(E_INVALIDARG, reload.exceptionCode());
            assertEquals(Integer.valueOf(instance), reload.instance());
            assertEquals(Integer.valueOf(instance), reload.diagnostics().get(0).instance());
            assertEquals(12.5, strict.doubleValue(1, "Speed"));
            failures += 2;
          }
          return failures;
        }));
      }
      for (Future<Integer> thread : running) {
        assertEquals(2 * rounds, thread.get(10, TimeUnit.MINUTES));
      }
    } finally {
      pool.shutdownNow();
    }
    assertEquals(DISP_E_EXCEPTION, raised(() -> strict.open("/no/such.model")).code());
  }
}
