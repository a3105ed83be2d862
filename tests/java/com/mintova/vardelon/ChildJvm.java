package com.mintova.vardelon;

import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The command line of a JVM that a test starts: the running JVM's own java, checking JNI use (a
 * warning is a line of output, which the tests' exact expectations reject), with native access
 * granted as the README tells programs to, so that Java 24 and later print no warning.
 */
public final class ChildJvm {
  private ChildJvm() {}

  public static List<String> command(String... arguments) {
    List<String> command = new ArrayList<>(
        Arrays.asList(Paths.get(System.getProperty("java.home"), "bin", "java").toString(),
            "-Xcheck:jni", "--enable-native-access=ALL-UNNAMED"));
    command.addAll(Arrays.asList(arguments));
    return command;
  }
}
