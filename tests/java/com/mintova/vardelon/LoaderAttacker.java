package com.mintova.vardelon;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermissions;

/**
 * The other local user of the safety tests: watches a folder for the loader's extraction folders
 * and swaps each for one of its own holding `library` under the names the loader extracts, as
 * fast as it can. Prints "watching" once started and, on each swap, "swapped" and the folder.
 * Runs until its standard input ends, or for a minute at most. Arguments: the folder to watch,
 * the library to plant.
 */
public final class LoaderAttacker {
  private LoaderAttacker() {}

  public static void main(String[] args) throws IOException {
    Path watched = Paths.get(args[0]);
    Path library = Paths.get(args[1]);
    Thread stopper = new Thread(() -> {
      try {
        while (System.in.read() >= 0) {
          // Until the test closes the stream.
        }
      } catch (IOException e) {
        // Stop all the same.
      }
      System.exit(0);
    });
    stopper.setDaemon(true);
    stopper.start();
    System.out.println("watching");
    System.out.flush();
    long deadline = System.nanoTime() + 60_000_000_000L;
    for (long round = 0; System.nanoTime() < deadline; round++) {
      try (DirectoryStream<Path> entries = Files.newDirectoryStream(watched, "vardelon-link-*")) {
        for (Path folder : entries) {
          swap(folder, library, watched.resolve("taken-" + round));
        }
      } catch (IOException e) {
        // The loader's folder came or went under us; look again.
      }
    }
  }

  private static void swap(Path folder, Path library, Path away) {
    try {
      if (Files.exists(folder.resolve("planted"))) {
        return;
      }
      Files.move(folder, away);
      Files.createDirectory(folder,
          PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwxrwxrwx")));
      Files.createFile(folder.resolve("planted"));
      for (String name : new String[] {"libportable_automation.so", "libVardelonLink.so"}) {
        Files.copy(library.resolveSibling(name), folder.resolve(name),
            StandardCopyOption.REPLACE_EXISTING);
      }
      System.out.println("swapped " + folder);
      System.out.flush();
    } catch (IOException e) {
      // Lost the race this time.
    }
  }
}
