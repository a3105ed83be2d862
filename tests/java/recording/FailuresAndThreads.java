import com.mintova.vardelon.VardelonLink;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Calls that the application refuses, with and without an exception record, and calls from two
 * threads at once; prints every diagnostic and every result, the threads' results sorted, so that
 * its output does not depend on how the threads interleave.
 */
public class FailuresAndThreads {
  public static void main(String[] args) throws Exception {
    // A recording keeps the exception record's source and description, not its own code.
    VardelonLink.setDiagnosticListener(d -> System.out.println(
        "diagnostic " + d.toString().replaceAll(", exceptionCode=0x[0-9a-f]+", "")));
    try (VardelonLink vardelon = new VardelonLink()) {
      if (!vardelon.connect()) {
        System.err.println("Vardelon is not available");
        System.exit(1);
      }
      vardelon.execute("set 1 Ragged [[1, 2], [3]]");
      System.out.println("open -> " + vardelon.open("missing.model"));
      System.out.println("Nope -> " + vardelon.variableValue(1, "Nope"));
      System.out.println("uvo Nope -> " + vardelon.uvoVariableValue("Nope"));

      List<String> results = Collections.synchronizedList(new ArrayList<>());
      List<Thread> threads = new ArrayList<>();
      for (String name : new String[] {"Left", "Right"}) {
        Thread thread = new Thread(() -> {
          for (int i = 0; i < 3; i++) {
            vardelon.setVariableValue(1, name + i, new double[][] {{i, 0.5}, {-i, 1e-300}});
            results.add(name + i + " -> " + java.util.Arrays.deepToString(
                (Object[]) vardelon.variableValue(1, name + i)));
          }
        });
        threads.add(thread);
        thread.start();
      }
      for (Thread thread : threads) thread.join();
      Collections.sort(results);
      results.forEach(System.out::println);
    }
  }
}
