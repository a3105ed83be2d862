/**
 * VardelonLink: drives the Vardelon application from Java through OLE Automation. The jar is
 * multi-release: Java 8 reads its classes alone, Java 9 and later see this module.
 */
module com.mintova.vardelon {
  requires java.logging;

  exports com.mintova.vardelon;
}
