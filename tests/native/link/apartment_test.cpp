// Calls from every COM apartment: a call from the connection's own
// apartment uses the connection's pointer; a call from any other takes a
// pointer for its apartment from the Global Interface Table and gives it
// back. The portable layer hands out the registered object itself, so the
// scripted server counts the references each call takes.
#include <jni.h>

#include <optional>
#include <string>

#include "apartment_thread.h"
#include "com_mintova_vardelon_VardelonLink.h"
#include "jvm.h"
#include "server_test.h"

namespace vardelon::testing {
namespace {

#define VL(method) Java_com_mintova_vardelon_VardelonLink_##method

// A thread attached to the embedded JVM while it runs the work.
template <typename Work>
void attached(Work work) {
  JNIEnv* env = jniEnv();
  work(env);
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  vm->DetachCurrentThread();
}

// The references a call of `show` took on the server object that it did not
// give back during the call, and those it left held afterwards.
struct CallReferences {
  int taken = 0;
  long heldAfterwards = 0;
  bool arrived = false;
};

class ApartmentTest : public ServerTest {
 protected:
  CallReferences showOn(ApartmentThread& thread) {
    const ObjectCounts before = server.objects().back();
    const std::size_t callsBefore = server.calls().size();
    thread.run([] { attached([](JNIEnv* env) { VL(show)(env, nullptr); }); });
    const ObjectCounts after = server.objects().back();
    return {after.addRefs - before.addRefs, after.references - before.references,
            server.calls().size() == callsBefore + 1};
  }
};

TEST_F(ApartmentTest, OnlyCallsFromAnotherApartmentTakeAPointerFromTheTable) {
  struct Case {
    int line;
    Apartment connecting;
    std::optional<Apartment> calling;  // none: the connecting thread itself
    int taken;
  };
  const Case cases[] = {
      {__LINE__, Apartment::Multithreaded, std::nullopt, 0},
      {__LINE__, Apartment::Multithreaded, Apartment::Multithreaded, 0},
      // A thread without COM is a member of the multithreaded apartment.
      {__LINE__, Apartment::Multithreaded, Apartment::None, 0},
      {__LINE__, Apartment::Multithreaded, Apartment::SingleThreaded, 1},
      {__LINE__, Apartment::SingleThreaded, std::nullopt, 0},
      {__LINE__, Apartment::SingleThreaded, Apartment::SingleThreaded, 1},
      {__LINE__, Apartment::SingleThreaded, Apartment::Multithreaded, 1},
      {__LINE__, Apartment::SingleThreaded, Apartment::None, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    ApartmentThread connecting(row.connecting);
    bool connected = false;
    connecting.run([&] { connected = VL(connect)(nullptr, nullptr); });
    ASSERT_TRUE(connected);
    std::optional<ApartmentThread> other;
    if (row.calling) other.emplace(*row.calling);
    const CallReferences call = showOn(other ? *other : connecting);
    EXPECT_TRUE(call.arrived);
    EXPECT_EQ(call.taken, row.taken);
    EXPECT_EQ(call.heldAfterwards, 0) << "the call's pointer was not given back";
    connecting.run([] { VL(disconnect)(nullptr, nullptr); });
    EXPECT_EQ(server.objects().back().references, 0);
  }
}

// Ended from another apartment, the connection ends at once; its
// references, which belong to the connecting thread's apartment, are given
// back by that thread's next call into the library.
TEST_F(ApartmentTest, EndedFromAnotherApartmentItsReferencesWaitForTheirOwn) {
  ApartmentThread connecting(Apartment::SingleThreaded);
  connecting.run([] { ASSERT_TRUE(VL(connect)(nullptr, nullptr)); });
  ApartmentThread(Apartment::Multithreaded).run([] { VL(disconnect)(nullptr, nullptr); });
  EXPECT_FALSE(VL(isConnected)(nullptr, nullptr));
  EXPECT_GT(server.objects().at(0).references, 0);

  // A thread of another apartment changes nothing.
  ApartmentThread(Apartment::SingleThreaded).run([] {
    attached([](JNIEnv* env) { VL(show)(env, nullptr); });
  });
  EXPECT_GT(server.objects().at(0).references, 0);

  connecting.run([] { attached([](JNIEnv* env) { VL(show)(env, nullptr); }); });
  EXPECT_EQ(server.objects().at(0).references, 0);
  EXPECT_EQ(server.objects().at(0).unknownReferences, 0);
  EXPECT_EQ(server.objects().at(0).dispatchReferences, 0);
}

}  // namespace
}  // namespace vardelon::testing
