#include "apartment_checks.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apartment_probe.h"
#include "apartment_thread.h"
#include "captured_stderr.h"
#include "described.h"
#include "fake_jni_env.h"
#include "server_process.h"

namespace vardelon::wine {
namespace {

using namespace std::string_literals;
using testing::Apartment;
using testing::ApartmentScope;
using testing::ApartmentThread;
using testing::nameOf;

constexpr jint kInstance = 9;
constexpr DWORD kServerExitMilliseconds = 10000;
constexpr Apartment kApartments[] = {Apartment::None, Apartment::Multithreaded,
                                     Apartment::SingleThreaded};
constexpr std::string_view kVersion = "\"Vardelon Simulator 1.0\"";

// What one thread's calls answered, a line per call: the method, what it
// returned and what it wrote.
using Answers = std::vector<std::string>;

// Every kind of method once, on the calling thread with a JNIEnv of its
// own, as Java gives each thread; each answers the same however often the
// rows run.
Answers callEveryKind(const VardelonLinkModule& link) {
  FakeJniEnv fake;
  JNIEnv* env = fake.env();
  const auto text = [&](std::string_view ascii) {
    return fake.newJavaString(std::u16string(ascii.begin(), ascii.end()));
  };
  const auto numbers = [&](std::initializer_list<jint> list) {
    return static_cast<jintArray>(fake.newRow<jint>(list));
  };
  const auto matrix = [&] { return fake.newMatrix<jint>({{1, 2}, {3, 4}}); };
  struct Row {
    const char* method;
    std::function<std::string()> call;
  };
  const Row rows[] = {
      {"version", [&] { return described(fake, link.version(env, nullptr)); }},
      {"execute", [&] { return link.execute(env, nullptr, text("set 9 Speed 2.5")), ""s; }},
      {"variableValue",
       [&] { return described(fake, link.variableValue(env, nullptr, kInstance, text("Speed"))); }},
      {"setVariableValue",
       [&] {
         return link.setVariableValue(env, nullptr, kInstance, text("Layout"), matrix()), ""s;
       }},
      {"variableNames",
       [&] { return described(fake, link.variableNames(env, nullptr, kInstance)); }},
      {"setVariableValues",
       [&] {
         const jobjectArray values = fake.newObjectArray({fake.box(2.5), matrix()});
         return link.setVariableValues(env, nullptr, kInstance, numbers({0, 1}), values), ""s;
       }},
      {"variableValues",
       [&] {
         return described(fake, link.variableValues(env, nullptr, kInstance, numbers({1, 0})));
       }},
      {"setVariableChangeNotification",
       [&] {
         return link.setVariableChangeNotification(env, nullptr, kInstance, text("Speed")), ""s;
       }},
      {"show", [&] { return link.show(env, nullptr), ""s; }},
      {"maximize", [&] { return link.maximize(env, nullptr), ""s; }},
      {"uvoVariableValue",
       [&] { return described(fake, link.uvoVariableValue(env, nullptr, text("WindowState"))); }},
      {"restoreSize", [&] { return link.restoreSize(env, nullptr), ""s; }},
      {"uvoVariableNames", [&] { return described(fake, link.uvoVariableNames(env, nullptr)); }},
      {"uvoVariableValues",
       [&] { return described(fake, link.uvoVariableValues(env, nullptr, numbers({0}))); }},
      // The server's own refusal travels the same way.
      {"reload(-5)", [&] { return link.reload(env, nullptr, -5), ""s; }},
  };
  Answers answers;
  for (const Row& row : rows) {
    std::string returned;
    const std::string written = capturedStderr([&] { returned = row.call(); });
    const bool holds = fake.pinnedStrings() + fake.pinnedArrays() != 0;
    answers.push_back(row.method + " -> "s + returned + " | writes " + printable(written) +
                      (holds ? " | holds Java strings or arrays" : ""));
  }
  return answers;
}

bool connectHere(const VardelonLinkModule& link) {
  FakeJniEnv fake;
  return link.connect(fake.env(), nullptr) == JNI_TRUE;
}

void disconnectHere(const VardelonLinkModule& link) {
  FakeJniEnv fake;
  link.disconnect(fake.env(), nullptr);
}

std::string versionHere(const VardelonLinkModule& link) {
  FakeJniEnv fake;
  return described(fake, link.version(fake.env(), nullptr));
}

class ApartmentChecks {
 public:
  ApartmentChecks(HostReport& report, const VardelonLinkModule& link)
      : report_(report), link_(link) {}

  // Connected on a thread of `home`, every kind of method answers on a
  // thread of each kind as it does on the connecting thread.
  void callsFromEveryApartment(Apartment home) {
    const std::string where = "connected on "s + nameOf(home) + " | ";
    ApartmentThread connecting(home);
    bool connected = false;
    Answers expected;
    connecting.run([&] {
      connected = connectHere(link_);
      expected = callEveryKind(link_);
    });
    report_.expectEqual(where + "connect", described(jboolean{connected}), "true");
    report_.expectEqual(where + "on the connecting thread", expected.front(),
                        "version -> "s + std::string(kVersion) + " | writes ");
    for (const Apartment caller : kApartments) {
      Answers answers;
      ApartmentThread(caller).run([&] { answers = callEveryKind(link_); });
      for (std::size_t i = 0; i < expected.size(); ++i) {
        report_.expectEqual(where + "from " + nameOf(caller),
                            i < answers.size() ? answers[i] : "nothing", expected[i]);
      }
    }
    connecting.run([&] { disconnectHere(link_); });
    expectApartmentKept(where, connecting, home);
  }

  // The connection ended from `ending` (the connecting thread when none):
  // it ends at once, and everything it held is given back by the time the
  // connecting thread has made its next call.
  void endedFrom(Apartment home, std::optional<Apartment> ending) {
    const std::string where = "connected on "s + nameOf(home) + ", ended on " +
                              (ending ? nameOf(*ending) : "the connecting thread") + " | ";
    ApartmentThread connecting(home);
    bool connected = false;
    connecting.run([&] { connected = connectHere(link_); });
    report_.expectEqual(where + "connect", described(jboolean{connected}), "true");
    const std::unique_ptr<ApartmentThread> other =
        ending ? std::make_unique<ApartmentThread>(*ending) : nullptr;
    std::string written;
    std::string afterwards;
    (other ? *other : connecting).run([&] {
      written = capturedStderr([&] { disconnectHere(link_); });
      afterwards = versionHere(link_);
    });
    report_.expectEqual(where + "disconnect writes", printable(written), "");
    report_.expectEqual(where + "then version", afterwards, "\"?\"");
    connecting.run([&] { afterwards = versionHere(link_); });
    report_.expectEqual(where + "version on the connecting thread", afterwards, "\"?\"");
    expectApartmentKept(where, connecting, home);
  }

  // Readers on threads of every kind call on while a thread of `changing`
  // ends connections and makes new ones: each call answers the version or,
  // between connections, "?" without a line; never an error.
  void readersWhileConnectionsChange(Apartment changing) {
    const std::string where = "readers while "s + nameOf(changing) + " reconnects | ";
    constexpr int kReconnections = 6;
    const Apartment readerApartments[] = {Apartment::None, Apartment::Multithreaded,
                                          Apartment::SingleThreaded, Apartment::SingleThreaded};
    struct Tally {
      int answered = 0;
      std::string unexpected;
    };
    std::vector<Tally> tallies(std::size(readerApartments));
    std::atomic<bool> reconnected = false;
    bool lastConnect = false;
    const std::string written = capturedStderr([&] {
      std::vector<std::thread> readers;
      for (std::size_t i = 0; i < tallies.size(); ++i) {
        readers.emplace_back([&, i] {
          const ApartmentScope scope(readerApartments[i]);
          const auto read = [&] {
            const std::string version = versionHere(link_);
            if (version == kVersion) {
              ++tallies[i].answered;
            } else if (version != "\"?\"") {
              tallies[i].unexpected = version;
            }
          };
          while (!reconnected) read();
          read();  // connected now
        });
      }
      ApartmentThread changer(changing);
      changer.run([&] {
        for (int i = 0; i < kReconnections; ++i) {
          connectHere(link_);
          disconnectHere(link_);
        }
        lastConnect = connectHere(link_);
      });
      reconnected = true;
      for (std::thread& reader : readers) reader.join();
      changer.run([&] { disconnectHere(link_); });
    });
    report_.expectEqual(where + "the last connect", described(jboolean{lastConnect}), "true");
    report_.expectEqual(where + "written", printable(written), "");
    for (std::size_t i = 0; i < tallies.size(); ++i) {
      const std::string reader = where + "on " + nameOf(readerApartments[i]) + " ";
      report_.expectEqual(reader + "answers only the version or \"?\"", tallies[i].unexpected, "");
      report_.expectTrue(
          reader + "answers the version, " + std::to_string(tallies[i].answered) + " times",
          tallies[i].answered > 0);
    }
  }

  // quit ends the server's process, whatever references its clients hold.
  void quitFrom(Apartment apartment) {
    const std::string where = "quit on "s + nameOf(apartment) + " | ";
    bool connected = false;
    ApartmentThread(apartment).run([&] {
      connected = connectHere(link_);
      FakeJniEnv fake;
      link_.quit(fake.env(), nullptr);
    });
    report_.expectEqual(where + "connect", described(jboolean{connected}), "true");
    report_.expectTrue(where + "the server process ends",
                       waitUntilNoServerProcess(kServerExitMilliseconds));
  }

 private:
  // Whether the references were given back shows on Windows as the server's
  // end, which the last release brings; not under Wine, which cannot release
  // the Global Interface Table's marshalled reference on a proxy
  // (CoReleaseMarshalData answers RPC_E_INVALID_OBJREF), so that the server
  // keeps one object until quit. The native suites count the references.
  // Checked here: the connecting thread is left in the apartment it was in.
  void expectApartmentKept(const std::string& where, ApartmentThread& connecting, Apartment home) {
    HRESULT probe = E_FAIL;
    connecting.run([&] { probe = singleThreadedApartmentProbe(); });
    const HRESULT expected = home == Apartment::SingleThreaded  ? S_FALSE
                             : home == Apartment::Multithreaded ? RPC_E_CHANGED_MODE
                                                                : S_OK;
    report_.expectEqual(where + "the connecting thread's apartment", describedResult(probe),
                        describedResult(expected));
  }

  HostReport& report_;
  const VardelonLinkModule& link_;
};

}  // namespace

void checkAcrossApartments(HostReport& report, const VardelonLinkModule& link) {
  ApartmentChecks checks(report, link);
  for (const Apartment home : {Apartment::SingleThreaded, Apartment::Multithreaded}) {
    checks.callsFromEveryApartment(home);
    checks.endedFrom(home, std::nullopt);
    for (const Apartment ending : kApartments) checks.endedFrom(home, ending);
    checks.readersWhileConnectionsChange(home);
  }
  checks.quitFrom(Apartment::SingleThreaded);
}

}  // namespace vardelon::wine
