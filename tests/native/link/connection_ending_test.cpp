// Ending the connection while a call is inside the server: disconnect waits
// for the call, and gives the connection up, its references unreleased, when
// the call does not come back within the limit.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "link/connection.h"
#include "server_test.h"

namespace vardelon::testing {
namespace {

#define VL(method) Java_com_mintova_vardelon_VardelonLink_##method

using std::chrono::milliseconds;

bool isConnected() {
  return VL(isConnected)(nullptr, nullptr);
}

// A Java system property of the embedded JVM, set for the life of the object.
class SystemProperty {
 public:
  SystemProperty(JNIEnv* env, const char* key, const char* value) : env_(env), key_(key) {
    call("setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", value);
  }
  SystemProperty(const SystemProperty&) = delete;
  SystemProperty& operator=(const SystemProperty&) = delete;
  ~SystemProperty() { call("clearProperty", "(Ljava/lang/String;)Ljava/lang/String;", nullptr); }

 private:
  void call(const char* method, const char* signature, const char* value) {
    jclass system = env_->FindClass("java/lang/System");
    jmethodID id = env_->GetStaticMethodID(system, method, signature);
    jstring key = env_->NewStringUTF(key_);
    jstring text = value ? env_->NewStringUTF(value) : nullptr;
    env_->DeleteLocalRef(value ? env_->CallStaticObjectMethod(system, id, key, text)
                               : env_->CallStaticObjectMethod(system, id, key));
    env_->DeleteLocalRef(text);
    env_->DeleteLocalRef(key);
    env_->DeleteLocalRef(system);
  }

  JNIEnv* env_;
  const char* key_;
};

// An environment variable, set or unset for the life of the object.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

constexpr const char* kLimitProperty = "vardelon.link.disconnectTimeout";
constexpr const char* kLimitVariable = "VARDELON_LINK_DISCONNECT_TIMEOUT";

// reload(7) on a thread of its own, attached to the JVM while it runs.
class ReloadElsewhere {
 public:
  ReloadElsewhere()
      : thread_([] {
          JNIEnv* env = jniEnv();
          VL(reload)(env, nullptr, 7);
          JavaVM* vm = nullptr;
          env->GetJavaVM(&vm);
          vm->DetachCurrentThread();
        }) {}
  ReloadElsewhere(const ReloadElsewhere&) = delete;
  ReloadElsewhere& operator=(const ReloadElsewhere&) = delete;
  ~ReloadElsewhere() { join(); }

  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// Waits for `condition`, which another thread makes true, for up to a minute.
template <typename Condition>
bool becomes(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class ConnectionEndingTest : public ServerTest {
 protected:
  // The server keeps every Reload until told; true once one is inside it.
  bool reloadHeldElsewhere(std::optional<ReloadElsewhere>& caller) {
    server.holdCalls(ServerMember::Reload);
    caller.emplace();
    return server.awaitHeldCalls(1);
  }
};

TEST_F(ConnectionEndingTest, DisconnectWaitsForTheCallInsideTheServerThenReleases) {
  // The ending thread has no JVM: the environment sets its limit.
  const EnvironmentVariable limit(kLimitVariable, "600000");
  ASSERT_TRUE(connect());
  std::optional<ReloadElsewhere> caller;
  ASSERT_TRUE(reloadHeldElsewhere(caller));

  std::atomic<bool> ended = false;
  std::string written;
  std::thread ender([&] {
    written = captureStderr([] { VL(disconnect)(nullptr, nullptr); });
    ended = true;
  });
  // Disconnected at once for new calls, while the one inside keeps its references.
  ASSERT_TRUE(becomes([] { return !isConnected(); }));
  EXPECT_EQ(server.objects().at(0).references, 3) << "its two and the interface table's";
  EXPECT_FALSE(ended);

  server.finishHeldCalls();
  ender.join();
  caller->join();

  EXPECT_EQ(server.objects().at(0).references, 0);
  EXPECT_FALSE(server.objects().at(0).releasedUnderACall);
  EXPECT_EQ(written, "");
  EXPECT_EQ(server.calls().size(), 1u);
}

TEST_F(ConnectionEndingTest, ACallThatDoesNotComeBackIsGivenUpWithItsConnection) {
  const SystemProperty limit(env(), kLimitProperty, "50");
  // Made on a thread of its own: the connection given up never ends the COM
  // initialisation it began.
  bool connected = false;
  std::thread([&] { connected = VL(connect)(nullptr, nullptr); }).join();
  ASSERT_TRUE(connected);
  std::optional<ReloadElsewhere> caller;
  ASSERT_TRUE(reloadHeldElsewhere(caller));

  EXPECT_EQ(captureStderr([&] { disconnect(); }),
            "Vardelon did not return from 1 call(s) within 50 ms; their connection is given up "
            "unreleased\n");
  EXPECT_FALSE(isConnected());
  EXPECT_EQ(server.objects().at(0).releases, 0) << "released under a running call";

  // A new connection, on a new server object, serves calls and ends at once.
  ASSERT_TRUE(connect());
  ASSERT_EQ(server.objects().size(), 2u);
  VL(show)(env(), nullptr);
  EXPECT_EQ(server.calls().back().object, 1u);
  EXPECT_EQ(captureStderr([&] { disconnect(); }), "");
  EXPECT_EQ(server.objects().at(1).references, 0);

  // The call that came back late leaves the connection it kept as it was.
  server.finishHeldCalls();
  caller->join();
  EXPECT_EQ(server.objects().at(0).references, 3);
  EXPECT_EQ(captureStderr([&] { disconnect(); }), "") << "the given-up one is not ended again";
  EXPECT_EQ(server.objects().at(0).references, 3);
}

// A call's own thread ends the connection without waiting for itself: quit
// holds its call's lease while it ends the connection it was sent on.
TEST_F(ConnectionEndingTest, QuitEndsItsOwnConnectionWithoutWaitingForItself) {
  // Waiting for itself would end in giving up after this, with a line.
  const SystemProperty limit(env(), kLimitProperty, "50");
  ASSERT_TRUE(connect());

  EXPECT_EQ(captureStderr([&] { VL(quit)(env(), nullptr); }), "");
  EXPECT_FALSE(isConnected());
  EXPECT_EQ(server.objects().at(0).references, 0);
}

TEST_F(ConnectionEndingTest, TheLimitComesFromThePropertyElseTheEnvironment) {
  struct LimitCase {
    int line;
    const char* property;  // null: not set
    const char* variable;
    milliseconds limit;
  };
  const LimitCase cases[] = {
      {__LINE__, nullptr, nullptr, milliseconds(5000)},
      {__LINE__, "250", nullptr, milliseconds(250)},
      {__LINE__, "0", "900", milliseconds(0)},
      {__LINE__, nullptr, "900", milliseconds(900)},
      {__LINE__, "86400000", nullptr, milliseconds(86400000)},
      {__LINE__, "99999999999", nullptr, milliseconds(86400000)},
      {__LINE__, "-1", nullptr, milliseconds(5000)},
      {__LINE__, "2s", nullptr, milliseconds(5000)},
      {__LINE__, " 20", nullptr, milliseconds(5000)},
      {__LINE__, "", "900", milliseconds(900)},
      {__LINE__, "99999999999999999999999", nullptr, milliseconds(5000)},
  };
  for (const LimitCase& row : cases) {
    SCOPED_TRACE(row.line);
    std::optional<SystemProperty> property;
    if (row.property) property.emplace(env(), kLimitProperty, row.property);
    const EnvironmentVariable variable(kLimitVariable, row.variable);
    EXPECT_EQ(endWaitLimit(env()), row.limit);
  }
  const EnvironmentVariable variable(kLimitVariable, "40");
  EXPECT_EQ(endWaitLimit(nullptr), milliseconds(40)) << "a host without a JVM";
}

}  // namespace
}  // namespace vardelon::testing
