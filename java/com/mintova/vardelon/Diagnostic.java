package com.mintova.vardelon;

/**
 * One failure the library reported, as a {@link DiagnosticListener} receives it: the line the
 * library writes to standard error without a listener (or, for the failures that standard error
 * never hears of, would write), and what it concerned. Immutable.
 *
 * <p>A call that fails may report more than one line: a failed read also gives the converter's
 * "Unknown OLE variant type (0)" for the empty answer. Such lines are marked {@link #isFollowOn()},
 * so that counting the lines that are not counts the failures.
 */
public final class Diagnostic {
  private final String line;
  private final String method;
  private final Integer instance;
  private final String variable;
  private final Integer variableNumber;
  private final Integer code;
  private final Integer exceptionCode;
  private final String source;
  private final String description;
  private final boolean followOn;

  /**
   * Makes a record; the library makes them, and tests of a listener may too.
   *
   * @param line the line, without its line break
   * @param method the method of {@link VardelonLink} that failed, or null
   * @param instance the instance the call named, or null
   * @param variable the variable name the call named, or null
   * @param variableNumber the variable number whose value could not be read, or null
   * @param code the failure code (an HRESULT), or null when the line has none
   * @param source the application's exception record: its source, or null
   * @param description the application's exception record: its description, or null
   */
  public Diagnostic(String line, String method, Integer instance, String variable,
      Integer variableNumber, Integer code, String source, String description) {
    this(line, method, instance, variable, variableNumber, code, null, source, description, false);
  }

  /**
   * Makes a record with every field; the library makes them, and tests of a listener may too.
   *
   * @param line the line, without its line break
   * @param method the method of {@link VardelonLink} that failed, or null
   * @param instance the instance the call named, or null
   * @param variable the variable name the call named, or null
   * @param variableNumber the variable number whose value could not be read, or null
   * @param code the failure code (an HRESULT), or null when the line has none
   * @param exceptionCode the code in the application's exception record, or null
   * @param source the application's exception record: its source, or null
   * @param description the application's exception record: its description, or null
   * @param followOn whether the line only follows from an earlier failure of the same call
   */
  public Diagnostic(String line, String method, Integer instance, String variable,
      Integer variableNumber, Integer code, Integer exceptionCode, String source,
      String description, boolean followOn) {
    this.line = line;
    this.method = method;
    this.instance = instance;
    this.variable = variable;
    this.variableNumber = variableNumber;
    this.code = code;
    this.exceptionCode = exceptionCode;
    this.source = source;
    this.description = description;
    this.followOn = followOn;
  }

  /**
   * The line, as written to standard error without a listener, without its line break.
   *
   * @return for example "Invoke error 0x80020009"
   */
  public String line() { return line; }

  /**
   * The method of {@link VardelonLink} that reported it.
   *
   * @return for example "open"; null when no method is known
   */
  public String method() { return method; }

  /**
   * The instance the call named.
   *
   * @return the instance, or null for calls without one
   */
  public Integer instance() { return instance; }

  /**
   * The variable the call named.
   *
   * @return the name, or null for calls without one
   */
  public String variable() { return variable; }

  /**
   * The number of the variable whose value could not be read, for the readers by number.
   *
   * @return the number, or null
   */
  public Integer variableNumber() { return variableNumber; }

  /**
   * The failure code of the line: the HRESULT of a failed call or coercion.
   *
   * @return the code, or null for lines without one
   */
  public Integer code() { return code; }

  /**
   * The code the application put in its exception record, beside the call's own {@link #code()}
   * (which is then 0x80020009, DISP_E_EXCEPTION).
   *
   * @return for example 0x80070002 for a file the application cannot find; null when the call
   *     left no exception record or the record has no code
   */
  public Integer exceptionCode() { return exceptionCode; }

  /**
   * Whether the line only follows from an earlier failure of the same call, as the converter's
   * "Unknown OLE variant type (0)" follows a failed read: the call failed once, not twice.
   *
   * @return true for such a line
   */
  public boolean isFollowOn() { return followOn; }

  /**
   * The source the application named in its exception record (failure code 0x80020009).
   *
   * @return for example "Vardelon.Application", or null
   */
  public String source() { return source; }

  /**
   * The description the application gave in its exception record.
   *
   * @return for example "cannot read /no/such.model", or null
   */
  public String description() { return description; }

  /**
   * The line, then each known field.
   *
   * @return for example {@code Invoke error 0x80020009 [method=open, code=0x80020009,
   *     exceptionCode=0x80070002, source=Vardelon.Application, description=cannot read x]}; a
   *     follow-on line ends in ", followOn]"
   */
  @Override
  public String toString() {
    StringBuilder text = new StringBuilder(line).append(" [method=").append(method);
    append(text, "instance", instance);
    append(text, "variable", variable);
    append(text, "variableNumber", variableNumber);
    append(text, "code", hex(code));
    append(text, "exceptionCode", hex(exceptionCode));
    append(text, "source", source);
    append(text, "description", description);
    if (followOn) {
      text.append(", followOn");
    }
    return text.append(']').toString();
  }

  private static String hex(Integer code) {
    return code == null ? null : "0x" + Integer.toHexString(code);
  }

  private static void append(StringBuilder text, String name, Object value) {
    if (value != null) {
      text.append(", ").append(name).append('=').append(value);
    }
  }
}
