package com.mintova.vardelon;

import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;

/**
 * A {@link DiagnosticListener} that forwards every diagnostic to {@code java.util.logging}, at
 * {@link Level#WARNING}, on the logger "com.mintova.vardelon" (so any logging framework bridged to
 * it sees them). The record's message is the diagnostic as {@link Diagnostic#toString()} writes
 * it, the line followed by the instance, variable, codes and the application's description, so
 * that the standard formatters print them all; its parameter is the {@link Diagnostic}. Installed
 * at start by {@code -Dvardelon.link.diagnostics=logging}.
 */
public final class LoggingDiagnosticListener implements DiagnosticListener {
  private static final Logger LOGGER = Logger.getLogger("com.mintova.vardelon");

  /** Makes a listener for the logger "com.mintova.vardelon". */
  public LoggingDiagnosticListener() {}

  @Override
  public void diagnosticReported(Diagnostic diagnostic) {
    LogRecord record = new LogRecord(Level.WARNING, diagnostic.toString());
    record.setLoggerName(LOGGER.getName());
    record.setSourceClassName(VardelonLink.class.getName());
    record.setSourceMethodName(diagnostic.method());
    record.setParameters(new Object[] {diagnostic});
    LOGGER.log(record);
  }
}
