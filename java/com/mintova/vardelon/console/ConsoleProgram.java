package com.mintova.vardelon.console;

import com.mintova.vardelon.VardelonLink;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.lang.reflect.Method;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The console as a program: its options, where its commands come from (the arguments, a script
 * on standard input, or a terminal), and its exit status, the worst of its commands' outcomes.
 */
final class ConsoleProgram {
  private final InputStream in;
  private final Output out;
  private final Output err;
  private boolean echo;
  private boolean keepGoing;

  ConsoleProgram(InputStream in, PrintStream out, PrintStream err) {
    this(in, new Output(out, charsetOf(out, "stdout")), new Output(err, charsetOf(err, "stderr")));
  }

  ConsoleProgram(InputStream in, Output out, Output err) {
    this.in = in;
    this.out = out;
    this.err = err;
  }

  /** The version of the library. */
  static String libraryVersion() { return VardelonLink.libraryVersion(); }

  /** Runs the program and answers its exit status. */
  int run(String[] args) {
    try {
      return runCommands(args);
    } catch (RuntimeException | OutOfMemoryError e) {
      // Outside any command, such as a line too long to hold: still no stack trace.
      err.line("unexpected error: " + e);
      return VardelonConsole.Outcome.REFUSED.status();
    }
  }

  private int runCommands(String[] args) {
    List<String> commands = new ArrayList<String>(Arrays.asList(args));
    while (!commands.isEmpty() && commands.get(0).startsWith("-")) {
      String option = commands.remove(0);
      if (option.equals("--")) {
        break;
      } else if (option.equals("--echo")) {
        echo = true;
      } else if (option.equals("--keep-going")) {
        keepGoing = true;
      } else if (option.equals("--help") || option.equals("-h")) {
        out.line(HelpText.program(newConsole(null).commands().values()));
        return 0;
      } else if (option.equals("--version")) {
        out.line("VardelonLink " + libraryVersion());
        return 0;
      } else {
        err.line("unknown option \"" + option + "\"; see --help");
        return VardelonConsole.Outcome.REFUSED.status();
      }
    }
    VardelonConsole console;
    try {
      console = newConsole(new VardelonLink());
    } catch (LinkageError e) {
      err.line("cannot load the VardelonLink library: " + e.getMessage());
      return VardelonConsole.Outcome.FAILED.status();
    }
    if (!commands.isEmpty()) {
      return runArguments(console, commands);
    }
    try (LineSource lines = lineSource(console)) {
      return runLines(console, lines);
    } catch (IOException e) {
      err.line("cannot read the commands: " + e.getMessage());
      return VardelonConsole.Outcome.REFUSED.status();
    }
  }

  private VardelonConsole newConsole(VardelonLink link) {
    VardelonConsole console = new VardelonConsole(link, out, err);
    console.setEcho(echo);
    return console;
  }

  private int runArguments(VardelonConsole console, List<String> commands) {
    int status = 0;
    for (int i = 0; i < commands.size(); i++) {
      VardelonConsole.Outcome outcome =
          console.execute(commands.get(i), "argument " + (i + 1) + ": ");
      if (outcome == VardelonConsole.Outcome.EXIT) {
        break;
      }
      status = Math.max(status, outcome.status());
      if (status != 0 && !keepGoing) {
        break;
      }
    }
    return status;
  }

  private int runLines(VardelonConsole console, LineSource lines) throws IOException {
    int status = 0;
    int number = 0;
    for (String line = lines.readLine(); line != null; line = lines.readLine()) {
      number++;
      VardelonConsole.Outcome outcome =
          console.execute(line, lines.isInteractive() ? "" : "line " + number + ": ");
      if (outcome == VardelonConsole.Outcome.EXIT) {
        break;
      }
      status = Math.max(status, outcome.status());
      if (status != 0 && !keepGoing && !lines.isInteractive()) {
        break;
      }
    }
    return lines.isInteractive() ? 0 : status;
  }

  /** A terminal gets line editing, or a plain prompt when JLine cannot drive it. */
  private LineSource lineSource(VardelonConsole console) {
    if (in != System.in || !Terminals.isInteractive()) {
      return new PlainLines(in, null);
    }
    try {
      return new TerminalLines(console, err);
    } catch (IOException | RuntimeException | LinkageError e) {
      err.line("no line editing: " + e.getMessage());
      return new PlainLines(in, out);
    }
  }

  /**
   * The character set a standard stream writes: PrintStream.charset() where Java has it (18 and
   * later), otherwise the property that Java 8 to 17 take it from, otherwise the default.
   */
  static Charset charsetOf(PrintStream stream, String name) {
    try {
      Method charset = PrintStream.class.getMethod("charset");
      return (Charset) charset.invoke(stream);
    } catch (ReflectiveOperationException | RuntimeException e) {
      // Before Java 18.
    }
    for (String property : new String[] {name + ".encoding", "sun." + name + ".encoding"}) {
      String encoding = System.getProperty(property);
      if (encoding != null && Charset.isSupported(encoding)) {
        return Charset.forName(encoding);
      }
    }
    return Charset.defaultCharset();
  }
}
