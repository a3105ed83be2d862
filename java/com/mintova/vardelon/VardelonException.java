package com.mintova.vardelon;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A call of {@link StrictVardelonLink} that did not do what it was asked: the application refused
 * it, there was no connection, or a value could not be converted or was not of the type asked for.
 * It names the method, the instance and the variable, and carries the failure's codes and the
 * application's own words, taken from the call's first diagnostic; {@link #diagnostics()} holds
 * every line the call reported.
 *
 * <p>Unchecked, as an {@link java.io.UncheckedIOException} is: a failure here is the application's
 * answer or a fault in the program's use of it, which a caller rarely handles at the line of the
 * call; a program that does catches it where it can act, and lambdas and streams pass it on.
 */
public class VardelonException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  /** The method that failed. */
  private final String method;

  /** What went wrong, without the method. */
  private final String reason;

  /** The instance the call named, or null. */
  private final Integer instance;

  /** The variable name the call named, or null. */
  private final String variable;

  /** The call's first failure, or null; not kept when serialised. */
  private final transient Diagnostic first;

  /** Every line the call reported; not kept when serialised. */
  private final transient List<Diagnostic> diagnostics;

  /**
   * Makes the exception of a call from what it reported.
   *
   * @param method the method of {@link StrictVardelonLink} that failed
   * @param instance the instance the call named, or null
   * @param variable the variable name the call named, or null
   * @param reason what went wrong, without the method: the message is "method: reason"
   * @param diagnostics every line the call reported, the first failure first; may be empty
   */
  public VardelonException(String method, Integer instance, String variable, String reason,
      List<Diagnostic> diagnostics) {
    super(method + ": " + reason);
    this.method = method;
    this.reason = reason;
    this.instance = instance;
    this.variable = variable;
    this.diagnostics = Collections.unmodifiableList(new ArrayList<>(diagnostics));
    this.first = firstFailure(this.diagnostics);
  }

  private static Diagnostic firstFailure(List<Diagnostic> diagnostics) {
    for (Diagnostic diagnostic : diagnostics) {
      if (!diagnostic.isFollowOn()) {
        return diagnostic;
      }
    }
    return null;
  }

  /**
   * The method that failed.
   *
   * @return for example "open"
   */
  public String method() { return method; }

  /**
   * What went wrong, as the message says it after the method.
   *
   * @return for example "Invoke error 0x80020009: cannot read /no/such.model"
   */
  public String reason() { return reason; }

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
   * The failure code of the call's first failure: the HRESULT of the failed call, coercion or
   * connection step.
   *
   * @return the code, or null when the failure has none (a value the library refused or of
   *     another type than asked for)
   */
  public Integer code() { return first == null ? null : first.code(); }

  /**
   * The code the application put in its exception record.
   *
   * @return for example 0x80070002; null when there was no such record
   */
  public Integer exceptionCode() { return first == null ? null : first.exceptionCode(); }

  /**
   * The source named in the application's exception record.
   *
   * @return for example "Vardelon.Application", or null
   */
  public String source() { return first == null ? null : first.source(); }

  /**
   * The application's description of the failure.
   *
   * @return for example "cannot read /no/such.model", or null
   */
  public String description() { return first == null ? null : first.description(); }

  /**
   * Every diagnostic the call reported, in order; lines that only follow from an earlier one are
   * marked {@link Diagnostic#isFollowOn()}.
   *
   * @return the lines, empty for a value of another type than asked for (and after
   *     deserialisation)
   */
  public List<Diagnostic> diagnostics() {
    return diagnostics == null ? Collections.<Diagnostic>emptyList() : diagnostics;
  }
}
