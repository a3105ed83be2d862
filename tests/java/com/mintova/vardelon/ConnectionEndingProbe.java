package com.mintova.vardelon;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Ends the connection while other threads are inside the peer class, in a JVM of its own that
 * ConnectionEndingTest starts (a crash then fails that test, not the suite's JVM). Prints one
 * summary line to standard output; every result a reader saw must be a correct value or the
 * method's neutral value, and anything else is printed as "wrong: ...". The argument names the
 * scenario: "cycles" or "closeTogether".
 */
public final class ConnectionEndingProbe {
  private static final long CYCLE_MILLIS = 2000;
  private static final int READERS = 4;
  private static final int CLOSERS = 8;
  private static final int CLOSE_ROUNDS = 50;

  private ConnectionEndingProbe() {}

  private static final AtomicLong good = new AtomicLong();
  private static final AtomicLong neutral = new AtomicLong();
  private static final List<String> wrong = new ArrayList<>();

  private static void check(boolean isGood, boolean isNeutral, Object what) {
    if (isGood) {
      good.incrementAndGet();
    } else if (isNeutral) {
      neutral.incrementAndGet();
    } else {
      synchronized (wrong) {
        wrong.add(String.valueOf(what));
      }
    }
  }

  /** One round of a reader: each value is the simulator's demo value or the neutral one. */
  private static void read(VardelonLink link) {
    Object speed = link.variableValue(1, "Speed");
    check(Double.valueOf(12.5).equals(speed), speed == null, speed);
    String version = link.version();
    check("Vardelon Simulator 1.0".equals(version), "?".equals(version), version);
    Object[] values = link.variableValues(1, new int[] {0, 1});
    check(values != null && Double.valueOf(12.5).equals(values[0]) && values.length == 2,
        values == null || (values.length == 2 && values[0] == null && values[1] == null),
        values == null ? null : Arrays.deepToString(values));
  }

  /** Readers loop while this thread disconnects, quits and reconnects. */
  private static void cycles() throws InterruptedException {
    VardelonLink link = new VardelonLink();
    link.connect();
    AtomicBoolean running = new AtomicBoolean(true);
    List<Thread> readers = new ArrayList<>();
    for (int i = 0; i < READERS; i++) {
      Thread reader = new Thread(() -> {
        while (running.get()) {
          read(link);
        }
      });
      reader.start();
      readers.add(reader);
    }
    long cyclesDone = 0;
    for (long end = System.currentTimeMillis() + CYCLE_MILLIS; System.currentTimeMillis() < end;) {
      if (cyclesDone % 2 == 0) {
        link.disconnect();
      } else {
        link.quit();
      }
      link.connect();
      cyclesDone++;
    }
    running.set(false);
    for (Thread reader : readers) {
      reader.join();
    }
    link.disconnect();
    System.out.println("cycles " + (cyclesDone > 0) + ", good " + (good.get() > 0) + ", wrong "
        + wrong);
  }

  /** Threads that each open, use and close a VardelonLink at the same moment. */
  private static void closeTogether() throws InterruptedException {
    List<Thread> closers = new ArrayList<>();
    CountDownLatch start = new CountDownLatch(1);
    for (int i = 0; i < CLOSERS; i++) {
      Thread closer = new Thread(() -> {
        try {
          start.await();
        } catch (InterruptedException e) {
          return;
        }
        for (int round = 0; round < CLOSE_ROUNDS; round++) {
          try (VardelonLink link = new VardelonLink()) {
            link.connect();
            String version = link.version();
            check("Vardelon Simulator 1.0".equals(version), "?".equals(version), version);
          }
        }
      });
      closer.start();
      closers.add(closer);
    }
    start.countDown();
    for (Thread closer : closers) {
      closer.join();
    }
    System.out.println("connected after " + new VardelonLink().isConnected() + ", good "
        + (good.get() > 0) + ", wrong " + wrong);
  }

  public static void main(String[] args) throws InterruptedException {
    if (args[0].equals("cycles")) {
      cycles();
    } else {
      closeTogether();
    }
  }
}
