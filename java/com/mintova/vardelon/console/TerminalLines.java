package com.mintova.vardelon.console;

import java.io.File;
import java.io.IOError;
import java.io.IOException;
import java.util.List;
import java.util.logging.Level;
import java.util.logging.Logger;
import org.jline.reader.Candidate;
import org.jline.reader.EndOfFileException;
import org.jline.reader.LineReader;
import org.jline.reader.LineReaderBuilder;
import org.jline.reader.ParsedLine;
import org.jline.reader.UserInterruptException;
import org.jline.reader.impl.DefaultParser;
import org.jline.terminal.Terminal;
import org.jline.terminal.TerminalBuilder;

/**
 * Lines typed at a terminal, through JLine: editing with the arrow keys, a history kept between
 * sessions in ~/.vardelon_history and searched with Ctrl-R, and Tab completion of commands and,
 * when connected, of variable names. Only this class uses JLine, so that scripts never load it.
 */
final class TerminalLines implements LineSource {
  private static final String HISTORY_FILE = ".vardelon_history";
  /** JLine reports trouble with the history file through logging; the console stays quiet. */
  private static final Logger JLINE_LOG = Logger.getLogger("org.jline");

  private final Terminal terminal;
  private final LineReader reader;
  private final Output err;

  TerminalLines(VardelonConsole console, Output err) throws IOException {
    this.err = err;
    JLINE_LOG.setLevel(Level.OFF);
    // JLine echoes what is typed in the character set the console prints in.
    terminal = TerminalBuilder.builder()
                   .system(true)
                   .encoding(ConsoleProgram.charsetOf(System.out, "stdout").name())
                   .build();
    DefaultParser parser = new DefaultParser();
    // A line is run as typed, even with an open quote; the console explains what is wrong.
    parser.setEofOnUnclosedQuote(false);
    parser.setEofOnEscapedNewLine(false);
    reader = LineReaderBuilder.builder()
                 .terminal(terminal)
                 .appName("vardelon")
                 .parser(parser)
                 .completer((lineReader, line, candidates) -> complete(console, line, candidates))
                 .variable(LineReader.HISTORY_FILE, historyFile())
                 .build();
    // "!" is text here, never a reference to an earlier line.
    reader.setOpt(LineReader.Option.DISABLE_EVENT_EXPANSION);
    loadHistory();
  }

  /**
   * Reads the history now, where a fault can be told: a file JLine cannot read is left as it is,
   * and this session keeps no history.
   */
  private void loadHistory() {
    try {
      reader.getHistory().attach(reader);
    } catch (RuntimeException e) {
      err.line(historyFile() + " cannot be read (" + e.getMessage()
          + "); this session's history is not kept");
      reader.setVariable(LineReader.HISTORY_FILE, null);
    }
  }

  /** ~/.vardelon_history, where HOME says home is (the account's home otherwise). */
  static File historyFile() {
    String home = System.getenv("HOME");
    if (home == null || home.isEmpty()) {
      home = System.getProperty("user.home");
    }
    return new File(home, HISTORY_FILE);
  }

  private static void complete(
      VardelonConsole console, ParsedLine line, List<Candidate> candidates) {
    for (String word : console.completions(line.words(), line.wordIndex())) {
      candidates.add(new Candidate(word));
    }
  }

  @Override
  public String readLine() {
    while (true) {
      try {
        return reader.readLine(VardelonConsole.PROMPT);
      } catch (UserInterruptException e) {
        continue; // Ctrl-C drops the line being typed
      } catch (EndOfFileException | IOError e) {
        return null; // Ctrl-D, or the terminal went away
      }
    }
  }

  @Override
  public boolean isInteractive() {
    return true;
  }

  @Override
  public void close() throws IOException {
    try {
      reader.getHistory().save();
    } catch (IOException e) {
      err.line("the history cannot be kept in " + historyFile() + ": " + e.getMessage());
    } finally {
      terminal.close();
    }
  }
}
