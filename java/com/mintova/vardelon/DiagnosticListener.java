package com.mintova.vardelon;

/**
 * Receives each failure the library reports, in place of the line it writes to standard error.
 * Called on the thread of the failing method, inside it: keep it short, and do not end the
 * connection from it. An exception it throws does not escape the method; the line then goes to
 * standard error after all.
 */
@FunctionalInterface
public interface DiagnosticListener {
  /**
   * Takes one diagnostic.
   *
   * @param diagnostic the line and what it concerned
   */
  void diagnosticReported(Diagnostic diagnostic);
}
