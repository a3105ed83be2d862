package com.mintova.vardelon;

import java.util.List;

/**
 * The Java side of the bridge to the Vardelon application. Each method is answered by the
 * native VardelonLink library, which talks to the application ("Vardelon.Application") through
 * OLE Automation: every method but {@link #connect()}, {@link #disconnect()} and {@link
 * #isConnected()} makes one call of the automation member named in its description.
 *
 * <p>For a class whose methods throw when a call fails, see {@link StrictVardelonLink}, which is
 * built on this one.
 *
 * <p>No method throws (an {@link OutOfMemoryError} of the JVM itself, while the library asks it
 * for a string or an array, is left pending and so thrown as usual). A failure gives a neutral
 * value ({@code null}, {@code false}, -1, "?" or nothing) and, where a method says so, one line on
 * the process's standard error stream (written by the library, not through {@link System#err}).
 * With a {@link DiagnosticListener} set ({@link #setDiagnosticListener}), the listener receives
 * each line instead, as a {@link Diagnostic} that also names the method, the instance and variable
 * concerned, the failure code and the application's own description of the failure. The listener
 * also hears every failure that standard error never hears of: a refused write, a failed {@code
 * variableNames}, a failed connect and which step failed, a method called without a connection, a
 * name or command cut at U+0000. {@code
 * -Dvardelon.link.diagnostics=logging} sets a {@link LoggingDiagnosticListener}. Without a
 * connection the methods return their neutral value at once; those that read or write variable
 * values first write "Not connected to Vardelon". Text or a value that cannot be made into an
 * automation value at all (a text longer than an automation string holds, a matrix too large)
 * makes no call: "Cannot create an OLE string of %d characters", "Cannot create an OLE array of %d
 * x %d elements" or "Cannot create an OLE array of %d elements".
 *
 * <p>Values travel as follows. To the application: {@code Byte}, {@code Short}, {@code Integer},
 * {@code Float}, {@code Double} and {@code Boolean} as the automation scalars VT_I1, VT_I2, VT_I4,
 * VT_R4, VT_R8 and VT_BOOL (true as 1); a {@code String} as text, every character kept;
 * an array of arrays of {@code byte}, {@code short}, {@code int}, {@code float}, {@code double} or
 * {@code boolean} as a matrix with one row per inner array and as many columns as row 0 has
 * (shorter rows are padded with zeros and a null row counts as empty; a row longer than row 0
 * writes "Row %d of a Java matrix has %d elements, more than the %d of row 0", and the value is
 * not sent); a one-dimensional array of those types as a matrix of one row, or of none when
 * empty; {@code null} as a null value. Anything else writes "Unrecognized Java object class" and
 * is not sent: no call is made, and the variable keeps its value. Text that the application takes
 * as a name, a command or a file name ends at its first U+0000. From the application: the boxed
 * scalars, {@code String}
 * (every character kept, U+0000 included), and matrices always as arrays of rows ({@code
 * double[][]} and so on).
 *
 * <p>One connection serves the whole process and every instance of this class. Ending it ({@link
 * #disconnect()}, {@link #quit()}, {@link #close()}) while other threads are inside methods of
 * this class waits for their calls to the application; a call that starts afterwards finds no
 * connection. Ending it twice ends it once. The wait lasts 5 seconds at most ({@code
 * -Dvardelon.link.disconnectTimeout=<milliseconds>} changes it): a call still inside the
 * application then keeps its connection, which is given up unreleased with the line "Vardelon did
 * not return from %ld call(s) within %lld ms; their connection is given up unreleased", and the
 * next {@link #connect()} makes a new one.
 */
public class VardelonLink implements AutoCloseable {
  /** Passed by the library for a field a diagnostic does not have. */
  private static final long NONE = Long.MIN_VALUE;

  private static final String DIAGNOSTICS_PROPERTY = "vardelon.link.diagnostics";

  private static volatile DiagnosticListener diagnosticListener;

  /** The diagnostics of the call running on this thread, for {@link StrictVardelonLink}. */
  private static final ThreadLocal<List<Diagnostic>> CALL_DIAGNOSTICS = new ThreadLocal<>();

  static {
    NativeLibraryLoader.load();
    String wanted = System.getProperty(DIAGNOSTICS_PROPERTY);
    if ("logging".equals(wanted)) {
      diagnosticListener = new LoggingDiagnosticListener();
    } else if (wanted != null) {
      System.err.println("Unknown value of " + DIAGNOSTICS_PROPERTY + ": \"" + wanted
          + "\" (the one known value is \"logging\"); diagnostics go to standard error");
    }
  }

  /**
   * Sends every diagnostic of every {@code VardelonLink} in this process to {@code listener}
   * instead of standard error.
   *
   * @param listener the listener, or null to write to standard error again
   */
  public static void setDiagnosticListener(DiagnosticListener listener) {
    diagnosticListener = listener;
  }

  /**
   * The listener set by {@link #setDiagnosticListener} or by {@code
   * -Dvardelon.link.diagnostics=logging}.
   *
   * @return the listener, or null when the lines go to standard error
   */
  public static DiagnosticListener getDiagnosticListener() { return diagnosticListener; }

  /**
   * The version of this library, its jar's, on the class path and the module path alike. The
   * application's own version is {@link #version()}.
   *
   * @return the version, such as "0.1.0"
   */
  public static String libraryVersion() { return LibraryVersion.VALUE; }

  /**
   * Collects into {@code diagnostics} every diagnostic that this thread's calls report, besides
   * giving them to the listener, until it is called again; the lines then stay off standard error.
   *
   * @param diagnostics where to collect, or null to stop
   * @return what collected before, to be given back when this collection ends
   */
  static List<Diagnostic> collectDiagnosticsOnThisThread(List<Diagnostic> diagnostics) {
    List<Diagnostic> before = CALL_DIAGNOSTICS.get();
    CALL_DIAGNOSTICS.set(diagnostics);
    return before;
  }

  /**
   * Called by the library for each diagnostic; the line goes to standard error unless this
   * returns true (lines that standard error never hears of are dropped). A listener that throws
   * has not taken the line.
   */
  @SuppressWarnings("unused")
  private static boolean deliverDiagnostic(String line, String method, long instance,
      String variable, long variableNumber, long code, long exceptionCode, String source,
      String description, boolean followOn) {
    DiagnosticListener listener = diagnosticListener;
    List<Diagnostic> collected = CALL_DIAGNOSTICS.get();
    if (listener == null && collected == null) {
      return false;
    }
    Diagnostic diagnostic = new Diagnostic(line, method, boxed(instance), variable,
        boxed(variableNumber), boxed(code), boxed(exceptionCode), source, description, followOn);
    if (collected != null) {
      collected.add(diagnostic);
    }
    if (listener == null) {
      return true;
    }
    try {
      listener.diagnosticReported(diagnostic);
      return true;
    } catch (RuntimeException | Error e) {
      return collected != null;
    }
  }

  private static Integer boxed(long value) {
    return value == NONE ? null : Integer.valueOf((int) value);
  }

  /**
   * Makes a peer; loading the class loads the native library through {@link NativeLibraryLoader},
   * which throws {@link UnsatisfiedLinkError} when it cannot find it.
   */
  public VardelonLink() {}

  /**
   * Attaches to the application registered as "Vardelon.Application", starting it if needed, and
   * looks up its members. A connection already made is kept. Writes nothing to standard error;
   * a listener hears why a connection could not be made ("Cannot connect: ...").
   *
   * @return true when connected on return; false when no application could be created or it
   *     lacks a member
   */
  public native boolean connect();

  /**
   * Ends the connection and lets go of the application, if connected; otherwise does nothing.
   * Waits for the calls other threads have inside the application, up to the limit the class
   * comment describes.
   */
  public native void disconnect();

  /**
   * Tells whether a connection stands. Makes no call and writes nothing.
   *
   * @return true between a successful {@link #connect()} and {@link #disconnect()} or {@link
   *     #quit()}
   */
  public native boolean isConnected();

  /**
   * Reads the property "Version".
   *
   * @return the application's version as text; "?" when not connected (no line), when the call
   *     fails ("Invoke error 0x%x" with the failure code), or when the answer is not text
   *     ("VariantChangeType error 0x%x")
   */
  public native String version();

  /**
   * Calls "Execute" with {@code text} as automation text (cut at its first U+0000). Does nothing
   * when not connected; a failed call writes "Invoke error 0x%x".
   *
   * @param text the statements for the application to run
   */
  public native void execute(String text);

  /**
   * Calls "Open" with {@code text} as automation text (cut at its first U+0000).
   *
   * @param text what to open, for example a model file's path
   * @return the application's answer as an integer (the new instance's number); -1 when not
   *     connected (no line), when the call fails ("Invoke error 0x%x") or when the answer is not
   *     an integer (no line)
   */
  public native int open(String text);

  /**
   * Calls "Reload" with {@code number} as a 32-bit integer, unchanged. Does nothing when not
   * connected; a failed call writes "Invoke error 0x%x".
   *
   * @param number what to reload, for example an instance that {@link #open(String)} returned
   */
  public native void reload(int number);

  /**
   * Calls "MaximizeMainWindow". Does nothing when not connected; a failed call writes nothing.
   */
  public native void maximize();

  /**
   * Calls "MinimizeMainWindow". Does nothing when not connected; a failed call writes nothing.
   */
  public native void minimize();

  /**
   * Calls "RestoreMainWindow". Does nothing when not connected; a failed call writes nothing.
   */
  public native void restoreSize();

  /** Calls "Show". Does nothing when not connected; a failed call writes nothing. */
  public native void show();

  /**
   * Calls "Quit" and ends the connection, whether or not the call succeeded; writes nothing. Does
   * nothing when not connected. A later {@link #connect()} attaches to a new application.
   */
  public native void quit();

  /**
   * Calls "GetVariableNames" with {@code instance} as a 32-bit integer.
   *
   * @param instance the instance whose variables to list
   * @return the names, in the order of the variables' numbers (index 0 names variable 0); null,
   *     without a line, when not connected, when the call fails, when the answer is not a list of
   *     texts, or when the instance has no variables
   */
  public native String[] variableNames(int instance);

  /**
   * Calls "GetVariableValueByName" with {@code instance} as a 32-bit integer and {@code name} as
   * text.
   *
   * @param instance the instance that holds the variable
   * @param name the variable's name
   * @return the value: a boxed scalar, a {@code String}, or a matrix as an array of rows; null when
   *     the application answers with a null value (no line), when not connected ("Not connected to
   *     Vardelon"), when the call fails ("Invoke error 0x%x", then "Unknown OLE variant type
   *     (0)"), and when the value has no Java form ("Unknown OLE variant type (%d)", "Unknown OLE
   *     array type (%d)" or "Unsupported number of dimensions of OLE array (%d)")
   */
  public native Object variableValue(int instance, String name);

  /**
   * Calls "GetVariableValues" with {@code instance} as a 32-bit integer and {@code numbers} as a
   * vector of 32-bit integers. The array passed is not changed.
   *
   * @param instance the instance that holds the variables
   * @param numbers the variables' numbers: their positions in {@link #variableNames(int)}
   * @return one slot per number: slot i holds the value for {@code numbers[i]}, as {@link
   *     #variableValue(int, String)} gives it, or null when the answer has no element i ("Invoke
   *     error 0x%x" for that slot) or the value has no Java form (the conversion's line); an empty
   *     array for no numbers; null when not connected ("Not connected to Vardelon")
   */
  public native Object[] variableValues(int instance, int[] numbers);

  /**
   * Calls "SetVariableValueByName" with {@code instance} as a 32-bit integer, {@code name} as text
   * and {@code value} converted as the class description says. When not connected writes "Not
   * connected to Vardelon" and sends nothing. A value of another class writes "Unrecognized Java
   * object class" and is not sent: the variable keeps its value. A failed call writes nothing to
   * standard error (a listener hears of it).
   *
   * @param instance the instance that holds the variable
   * @param name the variable's name
   * @param value a boxed scalar, a {@code String}, or a one- or two-dimensional primitive array
   */
  public native void setVariableValue(int instance, String name, Object value);

  /**
   * Calls "SetVariableValues" with {@code instance} as a 32-bit integer, {@code numbers} as a
   * vector of 32-bit integers and {@code values} as a vector of values, each converted as the
   * class description says. The two arrays are sent as they are, even when their lengths differ;
   * neither is changed. When not connected writes "Not connected to Vardelon" and sends nothing.
   * Each value of another class writes "Unrecognized Java object class", and then no call is made:
   * the application changes all of the variables or none. A failed call writes "Invoke error
   * 0x%x".
   *
   * @param instance the instance that holds the variables
   * @param numbers the variables' numbers: their positions in {@link #variableNames(int)}
   * @param values the new values; {@code values[i]} for {@code numbers[i]}
   */
  public native void setVariableValues(int instance, int[] numbers, Object[] values);

  /**
   * Calls "SetVarChangeNotification" with {@code instance} as a 32-bit integer and {@code name} as
   * text, asking the application to report changes of that variable. When not connected writes
   * "Not connected to Vardelon" and sends nothing; a failed call writes "Invoke error 0x%x".
   *
   * @param instance the instance that holds the variable
   * @param name the variable's name
   */
  public native void setVariableChangeNotification(int instance, String name);

  /**
   * Calls "GetUVOVariableNames", with no argument.
   *
   * @return the names of the engine-level variables, in the order of their numbers; null, without
   *     a line, when not connected, when the call fails, when the answer is not a list of texts,
   *     or when there are none
   */
  public native String[] uvoVariableNames();

  /**
   * Calls "GetUVOVariableValueByName" with {@code name} as text.
   *
   * @param name the engine-level variable's name
   * @return the value, as {@link #variableValue(int, String)} gives it; null with the same lines
   *     in the same cases
   */
  public native Object uvoVariableValue(String name);

  /**
   * Calls "GetUVOVariableValues" with {@code numbers} as a vector of 32-bit integers. The array
   * passed is not changed.
   *
   * @param numbers the engine-level variables' numbers: their positions in {@link
   *     #uvoVariableNames()}
   * @return one slot per number, as {@link #variableValues(int, int[])} gives them, with the same
   *     lines; null when not connected ("Not connected to Vardelon")
   */
  public native Object[] uvoVariableValues(int[] numbers);

  /**
   * Ends the connection as {@link #disconnect()} does, so that a try-with-resources block lets go
   * of the application. The connection belongs to the process: closing one peer ends it for all.
   */
  @Override
  public void close() {
    disconnect();
  }
}
