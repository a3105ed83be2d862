#include "session.h"

#include <cstdio>
#include <string>

#include "described.h"
#include "round_trip_values.h"

namespace vardelon::wine {
namespace {

// An instance that the session fills itself, variable after variable.
constexpr jint kInstance = 7;

class Session {
 public:
  Session(FakeJniEnv& fake, const VardelonLinkModule& link) : fake_(fake), link_(link) {}

  void run(std::u16string_view modelPath) {
    print("connect", described(link_.connect(env(), nullptr)));
    print("isConnected", described(link_.isConnected(env(), nullptr)));
    print("version", described(fake_, link_.version(env(), nullptr)));
    // The second is refused whole, with the application's exception record.
    execute("set 7 Layout [[1, 2, 3], [4, 5, 6]]");
    execute("set 1 Ragged [[1, 2], [3]]");
    openAndReload(modelPath);
    windowCommands();
    values();
    lists();
    engineLevel();
    print("setVariableChangeNotification(3, \"Speed\")",
          (link_.setVariableChangeNotification(env(), nullptr, 3, text("Speed")), "done"));
    print("quit", (link_.quit(env(), nullptr), "done"));
    print("isConnected", described(link_.isConnected(env(), nullptr)));
    // Quit has ended the connection: there is nothing left to end.
    print("disconnect", (link_.disconnect(env(), nullptr), "done"));
    print("Java strings and arrays still held",
          std::to_string(fake_.pinnedStrings() + fake_.pinnedArrays()));
  }

 private:
  JNIEnv* env() { return fake_.env(); }

  void print(std::string_view call, std::string_view returned) {
    std::printf("%.*s -> %.*s\n", static_cast<int>(call.size()), call.data(),
                static_cast<int>(returned.size()), returned.data());
    std::fflush(stdout);
  }

  jstring text(std::string_view ascii) {
    return fake_.newJavaString(std::u16string(ascii.begin(), ascii.end()));
  }

  jintArray numbers(std::initializer_list<jint> list) {
    return static_cast<jintArray>(fake_.newRow<jint>(list));
  }

  static std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

  void execute(std::u16string_view script) {
    print("execute(\"" + printable(script) + "\")",
          (link_.execute(env(), nullptr, fake_.newJavaString(script)), "done"));
  }

  void execute(std::string_view ascii) { execute(std::u16string(ascii.begin(), ascii.end())); }

  void variableValue(jint instance, std::string_view name) {
    print("variableValue(" + std::to_string(instance) + ", " + quotedName(name) + ")",
          described(fake_, link_.variableValue(env(), nullptr, instance, text(name))));
  }

  // open loads the model into a new instance and answers its number; reload
  // reads the file again.
  void openAndReload(std::u16string_view modelPath) {
    const jint instance = link_.open(env(), nullptr, fake_.newJavaString(modelPath));
    print("open(\"" + printable(modelPath) + "\")", described(instance));
    variableValue(instance, "FromFile");
    print("reload(" + std::to_string(instance) + ")",
          (link_.reload(env(), nullptr, instance), "done"));
    variableValue(instance, "FromFile");
    // No model was opened into a negative instance.
    print("reload(-5)", (link_.reload(env(), nullptr, -5), "done"));
  }

  // Each command shows in the engine-level variables the simulator keeps
  // its window's state in.
  void windowCommands() {
    using Command = decltype(VardelonLinkModule::show);
    struct Row {
      const char* method;
      Command command;
      const char* shownIn;
    };
    for (const Row& row : {Row{"maximize", link_.maximize, "WindowState"},
                           Row{"minimize", link_.minimize, "WindowState"},
                           Row{"restoreSize", link_.restoreSize, "WindowState"},
                           Row{"show", link_.show, "Visible"}}) {
      print(row.method, (row.command(env(), nullptr), "done"));
      uvoVariableValue(row.shownIn);
    }
  }

  void uvoVariableValue(std::string_view name) {
    print("uvoVariableValue(" + quotedName(name) + ")",
          described(fake_, link_.uvoVariableValue(env(), nullptr, text(name))));
  }

  // Every converted type, written and read back; then a variable that is
  // not there.
  void values() {
    for (const RoundTrip& row : roundTripValues()) {
      const std::string arguments = std::to_string(kInstance) + ", " + quotedName(row.name);
      const jobject value = row.make(fake_);
      print("setVariableValue(" + arguments + ", " + described(fake_, value) + ")",
            (link_.setVariableValue(env(), nullptr, kInstance, text(row.name), value), "done"));
      variableValue(kInstance, row.name);
    }
    variableValue(kInstance, "Missing");
  }

  // Values by their numbers, which are the positions in variableNames.
  void lists() {
    print("variableNames(7)", described(fake_, link_.variableNames(env(), nullptr, kInstance)));
    const jobjectArray values = fake_.newObjectArray(
        {fake_.box(jint{5}), fake_.newMatrix<jint>({{1, 2}, {3, 4}}), text("five")});
    print("setVariableValues(7, {0, 1, 2}, " + described(fake_, values) + ")",
          (link_.setVariableValues(env(), nullptr, kInstance, numbers({0, 1, 2}), values), "done"));
    print("variableValues(7, {2, 0, 1})",
          described(fake_, link_.variableValues(env(), nullptr, kInstance, numbers({2, 0, 1}))));
    // The server refuses the whole list when one number names no variable.
    const jobjectArray refused = fake_.newObjectArray({fake_.box(jint{6}), fake_.box(jint{7})});
    print("setVariableValues(7, {0, 99}, " + described(fake_, refused) + ")",
          (link_.setVariableValues(env(), nullptr, kInstance, numbers({0, 99}), refused), "done"));
    print("variableValues(7, {})",
          described(fake_, link_.variableValues(env(), nullptr, kInstance, numbers({}))));
  }

  // The engine-level variables by name and by their numbers, which are the
  // positions in uvoVariableNames.
  void engineLevel() {
    execute(u"uvo SessionText \"Gr\u00fc\u00dfe \u2713\"\nuvo SessionNumber 2.5");
    const jobjectArray names = link_.uvoVariableNames(env(), nullptr);
    print("uvoVariableNames", described(fake_, names));
    uvoVariableValue("SessionText");
    const jint number = positionIn(names, u"SessionNumber");
    const jint words = positionIn(names, u"SessionText");
    print("uvoVariableValues({" + std::to_string(number) + ", " + std::to_string(words) + "})",
          described(fake_, link_.uvoVariableValues(env(), nullptr, numbers({number, words}))));
  }

  // The position of `name` in a list of names; -1 when it is not there.
  jint positionIn(jobjectArray names, std::u16string_view name) const {
    const FakeObject* list = fake_.objectOf(names);
    for (std::size_t i = 0; list != nullptr && i < list->references.size(); ++i) {
      const std::u16string* each = fake_.textOf(list->references[i]);
      if (each != nullptr && *each == name) return static_cast<jint>(i);
    }
    return -1;
  }

  FakeJniEnv& fake_;
  const VardelonLinkModule& link_;
};

}  // namespace

void runSession(FakeJniEnv& fake, const VardelonLinkModule& link, std::u16string_view modelPath) {
  Session(fake, link).run(modelPath);
}

}  // namespace vardelon::wine
