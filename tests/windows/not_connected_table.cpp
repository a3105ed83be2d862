/*
 * Calls every native method but connect while nothing is connected and checks each against one row
 * of a table. Each row holds the value it should return as described() writes it, what it should
 * write to standard error, and how many JNI calls the fake environment should count. disconnect
 * and isConnected make none, and version makes one more than the listener offer. The methods that
 * read or set values, or set change notification, write the kNotConnected line. After each row the
 * connection must still be down, since rows run in table order and share one link.
 */
#include "not_connected_table.h"

#include <string>

#include "captured_stderr.h"
#include "described.h"

namespace vardelon::wine {
namespace {

using namespace std::string_literals;

// Written only by the rows that read or set variable values or set change notification; the other
// rows write nothing.
constexpr const char* kNotConnected = "Not connected to Vardelon\n";

// What a row calls with: a real Java string wherever the method takes text
// or a value, so that a method that looked at its arguments would be seen
// calling JNI; array arguments are null.
struct Caller {
  const FakeJniEnv& fake;
  const VardelonLinkModule& link;
  JNIEnv* env;
  // One Java string, made once, serves as every text and value argument, so a row that read it
  // would add JNI calls to its count.
  jstring text;
};

// Returns what the method returned, "" for void.
using Call = std::string (*)(const Caller& c);

// The row's call is a captureless lambda, so it converts to the plain function pointer Call.
struct Disconnected {
  const char* method;
  Call call;
  const char* returned;
  const char* written;
  int jniCalls;  // the listener offered the line; NewStringUTF for version's "?"
};

// clang-format off
const Disconnected kDisconnected[] = {
    {"disconnect", [](const Caller& c) { return c.link.disconnect(c.env, nullptr), ""s; },
     "", "", 0},
    {"isConnected", [](const Caller& c) { return described(c.link.isConnected(c.env, nullptr)); },
     "false", "", 0},
    {"version", [](const Caller& c) { return described(c.fake, c.link.version(c.env, nullptr)); },
     "\"?\"", "", kOfferedToListener + 1},
    {"execute", [](const Caller& c) { return c.link.execute(c.env, nullptr, c.text), ""s; },
     "", "", kOfferedToListener},
    {"open", [](const Caller& c) { return described(c.link.open(c.env, nullptr, c.text)); },
     "-1", "", kOfferedToListener},
    {"reload", [](const Caller& c) { return c.link.reload(c.env, nullptr, 1), ""s; },
     "", "", kOfferedToListener},
    {"maximize", [](const Caller& c) { return c.link.maximize(c.env, nullptr), ""s; },
     "", "", kOfferedToListener},
    {"minimize", [](const Caller& c) { return c.link.minimize(c.env, nullptr), ""s; },
     "", "", kOfferedToListener},
    {"restoreSize", [](const Caller& c) { return c.link.restoreSize(c.env, nullptr), ""s; },
     "", "", kOfferedToListener},
    {"show", [](const Caller& c) { return c.link.show(c.env, nullptr), ""s; },
     "", "", kOfferedToListener},
    {"quit", [](const Caller& c) { return c.link.quit(c.env, nullptr), ""s; },
     "", "", kOfferedToListener},
    {"variableNames",
     [](const Caller& c) { return described(c.fake, c.link.variableNames(c.env, nullptr, 1)); },
     "null", "", kOfferedToListener},
    {"variableValue",
     [](const Caller& c) {
       return described(c.fake, c.link.variableValue(c.env, nullptr, 1, c.text));
     },
     "null", kNotConnected, kOfferedToListener},
    {"variableValues",
     [](const Caller& c) {
       // A null array: the row's JNI count shows the method did not touch it.
       return described(c.fake, c.link.variableValues(c.env, nullptr, 1, nullptr));
     },
     "null", kNotConnected, kOfferedToListener},
    {"setVariableValue",
     [](const Caller& c) {
       // The same jstring is both the name and the value, since a jstring is also a jobject.
       return c.link.setVariableValue(c.env, nullptr, 1, c.text, c.text), ""s;
     },
     "", kNotConnected, kOfferedToListener},
    {"setVariableValues",
     [](const Caller& c) {
       return c.link.setVariableValues(c.env, nullptr, 1, nullptr, nullptr), ""s;
     },
     "", kNotConnected, kOfferedToListener},
    {"setVariableChangeNotification",
     [](const Caller& c) {
       return c.link.setVariableChangeNotification(c.env, nullptr, 1, c.text), ""s;
     },
     "", kNotConnected, kOfferedToListener},
    {"uvoVariableNames",
     [](const Caller& c) { return described(c.fake, c.link.uvoVariableNames(c.env, nullptr)); },
     "null", "", kOfferedToListener},
    {"uvoVariableValue",
     [](const Caller& c) {
       return described(c.fake, c.link.uvoVariableValue(c.env, nullptr, c.text));
     },
     "null", kNotConnected, kOfferedToListener},
    {"uvoVariableValues",
     [](const Caller& c) {
       return described(c.fake, c.link.uvoVariableValues(c.env, nullptr, nullptr));
     },
     "null", kNotConnected, kOfferedToListener},
};
// clang-format on

}  // namespace

void checkEveryMethodNotConnected(HostReport& report, FakeJniEnv& fake,
                                  const VardelonLinkModule& link, std::string_view when) {
  // Made before the loop and before any row's count starts, so its JNI calls are charged to no
  // row.
  const Caller caller{fake, link, fake.env(), fake.newJavaString(u"Temperature")};
  for (const Disconnected& row : kDisconnected) {
    const std::string what = std::string(when) + " | " + row.method;
    // The counter's difference is taken before the isConnected check below, so that call is not
    // charged to the row.
    const int callsBefore = fake.calls();
    std::string returned;
    // The row's result is stored from inside the capture, because capturedStderr returns only the
    // text written.
    const std::string written = capturedStderr([&] { returned = row.call(caller); });
    report.expectEqual(what + " returns", returned, row.returned);
    // Both sides pass through printable, so the report shows escaped newlines and the forms
    // compared match.
    report.expectEqual(what + " writes", printable(written), printable(row.written));
    report.expectEqual(what + " JNI calls", std::to_string(fake.calls() - callsBefore),
                       std::to_string(row.jniCalls));
    report.expectEqual(what + " stays disconnected",
                       described(link.isConnected(fake.env(), nullptr)), "false");
  }
}

}  // namespace vardelon::wine
