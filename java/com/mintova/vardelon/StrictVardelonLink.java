package com.mintova.vardelon;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.function.Supplier;

/**
 * The operations of {@link VardelonLink} for programs that want a failed call to raise: each
 * method makes the peer's call and throws a {@link VardelonException} when the call did not do
 * what it was asked, naming the method, the instance and the variable, with the call's failure
 * code, the code in the application's exception record, its source and description. The typed
 * readers ({@link #doubleValue}, {@link #intValue}, {@link #booleanValue}, {@link #textValue},
 * {@link #matrixValue}, {@link #variableValue(int, String, Class)}) also raise for a value of
 * another type than the one asked for.
 *
 * <pre>{@code
 * try (StrictVardelonLink link = new StrictVardelonLink()) {
 *   link.connect();
 *   int model = link.open("/models/demo.model");
 *   double speed = link.doubleValue(model, "Speed");
 *   link.setVariableValue(model, "Speed", speed * 2);
 * } catch (VardelonException e) {
 *   System.err.println(e.getMessage() + " (code " + e.code() + ")");
 * }
 * }</pre>
 *
 * <p>Each call's failures are its own: many threads may call at once, and each exception holds
 * the lines of its own call only. A {@link DiagnosticListener} set on {@link VardelonLink} keeps
 * receiving every line; without one, the lines of these calls go into their exceptions instead of
 * standard error. Text that the application takes as a name, a command or a file name may not
 * hold U+0000 (it would end there): such text, and null arguments, are refused before any call
 * with {@link IllegalArgumentException} and {@link NullPointerException}. A {@code String} value
 * keeps every character.
 *
 * <p>The connection is the process's one connection, shared with every {@link VardelonLink}.
 */
public class StrictVardelonLink implements AutoCloseable {
  private final VardelonLink link;

  /** Makes a link; loading it loads the native library, as {@link VardelonLink} does. */
  public StrictVardelonLink() {
    this(new VardelonLink());
  }

  /**
   * Makes a link that calls {@code link}.
   *
   * @param link the peer whose calls this link makes
   */
  public StrictVardelonLink(VardelonLink link) {
    this.link = Objects.requireNonNull(link, "link");
  }

  /**
   * Attaches to the application registered as "Vardelon.Application", unless connected.
   *
   * @throws VardelonException when no connection could be made; its message says which step
   *     failed ("no application is registered as Vardelon.Application", "the server could not be
   *     created", "the server has no member …") and {@link VardelonException#code()} its code
   */
  public void connect() {
    if (!call("connect", null, null, link::connect)) {
      throw new VardelonException(
          "connect", null, null, "no connection", new ArrayList<Diagnostic>());
    }
  }

  /** Ends the connection, if connected; otherwise does nothing. Never fails. */
  public void disconnect() {
    link.disconnect();
  }

  /**
   * Tells whether a connection stands.
   *
   * @return true between {@link #connect()} and {@link #disconnect()} or {@link #quit()}
   */
  public boolean isConnected() { return link.isConnected(); }

  /**
   * Reads the property "Version".
   *
   * @return the application's version
   * @throws VardelonException when not connected, when the call fails or the answer is not text
   */
  public String version() { return call("version", null, null, link::version); }

  /**
   * Has the application run {@code text} ("Execute").
   *
   * @param text the statements to run
   * @throws VardelonException when not connected or the application refuses them
   */
  public void execute(String text) {
    String checked = name(text, "text");
    run("execute", null, null, () -> link.execute(checked));
  }

  /**
   * Has the application open {@code text} ("Open"), for example a model file's path.
   *
   * @param text what to open
   * @return the application's answer: the new instance's number
   * @throws VardelonException when not connected, when the application refuses (the description
   *     says why) or its answer is not an integer
   */
  public int open(String text) {
    String checked = name(text, "text");
    return call("open", null, null, () -> link.open(checked));
  }

  /**
   * Has the application reload {@code number} ("Reload").
   *
   * @param number what to reload, for example an instance that {@link #open} returned
   * @throws VardelonException when not connected or the application refuses
   */
  public void reload(int number) {
    run("reload", number, null, () -> link.reload(number));
  }

  /**
   * Maximises the main window ("MaximizeMainWindow").
   *
   * @throws VardelonException when not connected or the application refuses
   */
  public void maximize() {
    run("maximize", null, null, link::maximize);
  }

  /**
   * Minimises the main window ("MinimizeMainWindow").
   *
   * @throws VardelonException when not connected or the application refuses
   */
  public void minimize() {
    run("minimize", null, null, link::minimize);
  }

  /**
   * Restores the main window's size ("RestoreMainWindow").
   *
   * @throws VardelonException when not connected or the application refuses
   */
  public void restoreSize() {
    run("restoreSize", null, null, link::restoreSize);
  }

  /**
   * Shows the main window ("Show").
   *
   * @throws VardelonException when not connected or the application refuses
   */
  public void show() {
    run("show", null, null, link::show);
  }

  /**
   * Tells the application to quit ("Quit") and ends the connection, whatever its answer.
   *
   * @throws VardelonException when not connected or the application refused to quit (the
   *     connection has ended all the same)
   */
  public void quit() {
    run("quit", null, null, link::quit);
  }

  /**
   * Lists the variables of {@code instance} ("GetVariableNames").
   *
   * @param instance the instance
   * @return the names, index i naming variable number i; empty when it has none
   * @throws VardelonException when not connected, when the call fails or its answer is not a list
   *     of texts
   */
  public String[] variableNames(int instance) {
    return orNoNames(call("variableNames", instance, null, () -> link.variableNames(instance)));
  }

  /**
   * Reads one variable ("GetVariableValueByName").
   *
   * @param instance the instance that holds it
   * @param name its name
   * @return the value: a boxed scalar, a {@code String}, a matrix as an array of rows, or null
   *     for a variable whose value is null
   * @throws VardelonException when not connected, when the call fails (no such variable, say) or
   *     the value has no Java form
   */
  public Object variableValue(int instance, String name) {
    String checked = name(name, "name");
    return call("variableValue", instance, checked, () -> link.variableValue(instance, checked));
  }

  /**
   * Reads one variable whose value must be of {@code type}.
   *
   * @param <T> the type asked for
   * @param instance the instance that holds it
   * @param name its name
   * @param type the class the value must have: {@code Double.class}, {@code String.class},
   *     {@code double[][].class} and so on
   * @return the value
   * @throws VardelonException as {@link #variableValue(int, String)} does, and when the value is
   *     null or of another class
   */
  public <T> T variableValue(int instance, String name, Class<T> type) {
    return typed("variableValue", instance, name, variableValue(instance, name), type);
  }

  /**
   * Reads a variable that holds a double.
   *
   * @param instance the instance that holds it
   * @param name its name
   * @return the value
   * @throws VardelonException as {@link #variableValue(int, String, Class)} does
   */
  public double doubleValue(int instance, String name) {
    return variableValue(instance, name, Double.class);
  }

  /**
   * Reads a variable that holds a 32-bit integer.
   *
   * @param instance the instance that holds it
   * @param name its name
   * @return the value
   * @throws VardelonException as {@link #variableValue(int, String, Class)} does
   */
  public int intValue(int instance, String name) {
    return variableValue(instance, name, Integer.class);
  }

  /**
   * Reads a variable that holds a boolean.
   *
   * @param instance the instance that holds it
   * @param name its name
   * @return the value
   * @throws VardelonException as {@link #variableValue(int, String, Class)} does
   */
  public boolean booleanValue(int instance, String name) {
    return variableValue(instance, name, Boolean.class);
  }

  /**
   * Reads a variable that holds text.
   *
   * @param instance the instance that holds it
   * @param name its name
   * @return the text, every character kept
   * @throws VardelonException as {@link #variableValue(int, String, Class)} does
   */
  public String textValue(int instance, String name) {
    return variableValue(instance, name, String.class);
  }

  /**
   * Reads a variable that holds a matrix of the element type asked for.
   *
   * @param <T> the matrix's Java type
   * @param instance the instance that holds it
   * @param name its name
   * @param type {@code double[][].class}, {@code float[][].class}, {@code int[][].class}, {@code
   *     short[][].class}, {@code byte[][].class} or {@code boolean[][].class}
   * @return the rows
   * @throws VardelonException as {@link #variableValue(int, String, Class)} does
   * @throws IllegalArgumentException when {@code type} is no matrix type
   */
  public <T> T matrixValue(int instance, String name, Class<T> type) {
    Class<?> row = type.getComponentType();
    if (row == null || row.getComponentType() == null || !row.getComponentType().isPrimitive()) {
      throw new IllegalArgumentException(type.getName() + " is not a matrix type");
    }
    return variableValue(instance, name, type);
  }

  /**
   * Reads several variables by number ("GetVariableValues").
   *
   * @param instance the instance that holds them
   * @param numbers their numbers, as {@link #variableNames(int)} orders them
   * @return slot i for {@code numbers[i]}
   * @throws VardelonException when not connected, when the call fails, or when any value cannot
   *     be read or converted ({@link VardelonException#diagnostics()} names each number)
   */
  public Object[] variableValues(int instance, int[] numbers) {
    Objects.requireNonNull(numbers, "numbers");
    return call("variableValues", instance, null, () -> link.variableValues(instance, numbers));
  }

  /**
   * Writes one variable ("SetVariableValueByName").
   *
   * @param instance the instance that holds it
   * @param name its name
   * @param value a boxed scalar, a {@code String}, a one- or two-dimensional primitive array, or
   *     null for a null value
   * @throws VardelonException when not connected, when the value cannot be converted (nothing is
   *     sent: the variable keeps its value) or when the application refuses it
   */
  public void setVariableValue(int instance, String name, Object value) {
    String checked = name(name, "name");
    run("setVariableValue", instance, checked, () -> link.setVariableValue(instance, checked, value));
  }

  /**
   * Writes several variables by number ("SetVariableValues"), all or none.
   *
   * @param instance the instance that holds them
   * @param numbers their numbers
   * @param values the new values; {@code values[i]} for {@code numbers[i]}
   * @throws VardelonException when not connected, when any value cannot be converted (nothing is
   *     sent) or when the application refuses the call
   */
  public void setVariableValues(int instance, int[] numbers, Object[] values) {
    Objects.requireNonNull(numbers, "numbers");
    Objects.requireNonNull(values, "values");
    run("setVariableValues", instance, null,
        () -> link.setVariableValues(instance, numbers, values));
  }

  /**
   * Asks the application to report changes of a variable ("SetVarChangeNotification").
   *
   * @param instance the instance that holds it
   * @param name its name
   * @throws VardelonException when not connected or the application refuses
   */
  public void setVariableChangeNotification(int instance, String name) {
    String checked = name(name, "name");
    run("setVariableChangeNotification", instance, checked,
        () -> link.setVariableChangeNotification(instance, checked));
  }

  /**
   * Lists the engine-level variables ("GetUVOVariableNames").
   *
   * @return the names, index i naming variable number i; empty when there are none
   * @throws VardelonException as {@link #variableNames(int)} does
   */
  public String[] uvoVariableNames() {
    return orNoNames(call("uvoVariableNames", null, null, link::uvoVariableNames));
  }

  /**
   * Reads one engine-level variable ("GetUVOVariableValueByName").
   *
   * @param name its name
   * @return the value, as {@link #variableValue(int, String)} gives it
   * @throws VardelonException as {@link #variableValue(int, String)} does
   */
  public Object uvoVariableValue(String name) {
    String checked = name(name, "name");
    return call("uvoVariableValue", null, checked, () -> link.uvoVariableValue(checked));
  }

  /**
   * Reads one engine-level variable whose value must be of {@code type}.
   *
   * @param <T> the type asked for
   * @param name its name
   * @param type the class the value must have
   * @return the value
   * @throws VardelonException as {@link #variableValue(int, String, Class)} does
   */
  public <T> T uvoVariableValue(String name, Class<T> type) {
    return typed("uvoVariableValue", null, name, uvoVariableValue(name), type);
  }

  /**
   * Reads several engine-level variables by number ("GetUVOVariableValues").
   *
   * @param numbers their numbers
   * @return slot i for {@code numbers[i]}
   * @throws VardelonException as {@link #variableValues(int, int[])} does
   */
  public Object[] uvoVariableValues(int[] numbers) {
    Objects.requireNonNull(numbers, "numbers");
    return call("uvoVariableValues", null, null, () -> link.uvoVariableValues(numbers));
  }

  /** Ends the connection, as {@link #disconnect()} does. */
  @Override
  public void close() {
    disconnect();
  }

  /** Text the application takes up to its first U+0000; refused whole rather than cut. */
  private static String name(String text, String what) {
    Objects.requireNonNull(text, what);
    int zero = text.indexOf('\u0000');
    if (zero >= 0) {
      throw new IllegalArgumentException(what + " holds U+0000 at index " + zero);
    }
    return text;
  }

  private static String[] orNoNames(String[] names) {
    return names == null ? new String[0] : names;
  }

  private void run(String method, Integer instance, String variable, Runnable command) {
    call(method, instance, variable, () -> {
      command.run();
      return null;
    });
  }

  /** Makes the call, collecting its diagnostics on this thread; throws when it reported any. */
  private static <T> T call(String method, Integer instance, String variable, Supplier<T> call) {
    List<Diagnostic> reported = new ArrayList<>();
    List<Diagnostic> outer = VardelonLink.collectDiagnosticsOnThisThread(reported);
    T result;
    try {
      result = call.get();
    } finally {
      VardelonLink.collectDiagnosticsOnThisThread(outer);
    }
    if (!reported.isEmpty()) {
      throw new VardelonException(method, instance, variable, reason(reported.get(0)), reported);
    }
    return result;
  }

  /**
   * "Invoke error 0x80020009: cannot read /no/such.model", "Unknown OLE variant type (0) for
   * variable number 99".
   */
  private static String reason(Diagnostic first) {
    String reason = first.line();
    if (first.variableNumber() != null) {
      reason += " for variable number " + first.variableNumber();
    }
    return first.description() == null ? reason : reason + ": " + first.description();
  }

  private static <T> T typed(
      String method, Integer instance, String variable, Object value, Class<T> type) {
    if (type.isInstance(value)) {
      return type.cast(value);
    }
    String held = value == null ? "null" : value.getClass().getSimpleName();
    throw new VardelonException(method, instance, variable,
        variable + " holds " + held + ", not " + type.getSimpleName(), new ArrayList<Diagnostic>());
  }
}
