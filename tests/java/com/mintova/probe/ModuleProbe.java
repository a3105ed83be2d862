package com.mintova.probe;

import com.mintova.vardelon.VardelonLink;

/**
 * Prints the module the peer class came from and the library's version, as a program with the
 * jar on its module path sees them. Outside the library's package: a named module owns it.
 */
public final class ModuleProbe {
  private ModuleProbe() {}

  public static void main(String[] args) {
    System.out.println(
        VardelonLink.class.getModule().getName() + " " + VardelonLink.libraryVersion());
  }
}
