package com.mintova.vardelon.console;

import java.util.Collection;

/** What "--help" and "help" print: the commands, the values, the options and the statuses. */
final class HelpText {
  private static final String INDENT = "  ";
  private static final int USAGE_WIDTH = 30;
  private static final int LINE_WIDTH = 80;

  private static final String PROGRAM =
      "Usage: java -jar vardelon-console.jar [<option>...] [<command>...]\n"
      + "\n"
      + "Drives the Vardelon application. Runs each argument as one command; with none,\n"
      + "runs one command per line from standard input: a script (blank lines and lines\n"
      + "starting with # are skipped), or a terminal, with a prompt, line editing, a\n"
      + "history kept in ~/.vardelon_history (Ctrl-R searches it), and Tab to complete\n"
      + "commands and variable names.\n"
      + "\n"
      + "Options:\n"
      + "  --echo          print each command before its result\n"
      + "  --keep-going    run every command, even after one fails (the first failure\n"
      + "                  stops a script or the arguments otherwise)\n"
      + "  --help, -h      print this help\n"
      + "  --version       print the library's version\n"
      + "\n";

  private static final String VALUES =
      "An <instance> may be $: the instance the last open returned.\n"
      + "\n"
      + "Values to set:\n"
      + "  42  -7                    Integer (a whole number that fits in 32 bits)\n"
      + "  2.5  1e-3  3000000000     Double\n"
      + "  true  false               Boolean\n"
      + "  \"text\"                    String; escapes \\\" \\\\ \\n \\r \\t \\0 \\uXXXX\n"
      + "  [1, 2]  [[1, 2], [3, 4]]  double[], double[][] (one inner array per row)\n"
      + "  byte:-7  int:7  float:0.5 that type; also short:, double:, boolean:\n"
      + "  int:[[1, 2], [3, 4]]      a matrix of that type\n"
      + "  null                      no value\n"
      + "Values print with their Java type. What the terminal's character set cannot show\n"
      + "prints as \\uXXXX, as text is written.\n"
      + "\n";

  private static final String ENVIRONMENT_AND_STATUS = "Environment:\n"
      + "  AUTOMATION_REGISTRY   where the application is registered, on systems other\n"
      + "                        than Windows: .reg files and folders, separated by :\n"
      + "                        (default /etc/automation/registry.d)\n"
      + "\n"
      + "Exit status:\n"
      + "  0  every command succeeded\n"
      + "  1  the application refused or failed a command (connect found no application,\n"
      + "     get read no value, open opened nothing, ...) or is not connected\n"
      + "  2  the console refused a line: an unknown command or option, wrong arguments\n"
      + "An interactive session ends with 0. Results go to standard output; errors, with\n"
      + "the line or argument they come from, to standard error.";

  private HelpText() {}

  /** The program's whole help, for "--help". */
  static String program(Collection<VardelonConsole.Command> commands) {
    return PROGRAM + full(commands);
  }

  /** Every command, the values, the environment and the exit statuses, for "help". */
  static String full(Collection<VardelonConsole.Command> commands) {
    StringBuilder text = new StringBuilder("Commands:\n");
    for (VardelonConsole.Command command : commands) {
      text.append(command(command)).append('\n');
    }
    text.append(line("exit", "ends the console (as does the end of the input)")).append("\n\n");
    return text.append(VALUES).append(ENVIRONMENT_AND_STATUS).toString();
  }

  /** One command's usage and what it does. */
  static String command(VardelonConsole.Command command) {
    return line(command.usage, command.description);
  }

  /**
   * The usage, then the description beside it, wrapped to the line width; a usage too long to
   * leave room puts the description on the lines below.
   */
  private static String line(String usage, String description) {
    StringBuilder text = new StringBuilder(INDENT).append(usage);
    int column = text.length();
    if (usage.length() >= USAGE_WIDTH) {
      column = LINE_WIDTH;
    }
    for (String word : description.split(" ")) {
      if (column + 1 + word.length() > LINE_WIDTH) {
        text.append('\n');
        column = 0;
      }
      for (; column < INDENT.length() + USAGE_WIDTH; column++) {
        text.append(' ');
      }
      if (column > INDENT.length() + USAGE_WIDTH) {
        text.append(' ');
        column++;
      }
      text.append(word);
      column += word.length();
    }
    return text.toString();
  }
}
