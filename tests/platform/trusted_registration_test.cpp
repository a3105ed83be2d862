// Registrations and in-process servers that another local user could change
// are neither read nor loaded, with one line on standard error that says
// why. These cases need only modes; registry_stranger_test.sh plants files
// as a second user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/automation.h"
#include "registry_files.h"
#include "test_server.h"

namespace {

namespace fs = std::filesystem;
using vardelon::testing::kRegHeader;
using vardelon::testing::RegistryFiles;

// kTestServerClsidText is a character array that ends with its null, so end() - 1 leaves only the
// CLSID text for building .reg lines and expected messages.
const std::string kClsidText(std::begin(kTestServerClsidText), std::end(kTestServerClsidText) - 1);

// CLSIDFromProgID needs the ProgID's CLSID key, and CoCreateInstance needs the CLSID's
// InprocServer32 default. Writing both lets one activation exercise both reads of a single file.
std::string registration(const std::string& server) {
  return kRegHeader + "[HKEY_CLASSES_ROOT\\Test.Server\\CLSID]\n@=\"" + kClsidText +
         "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" + kClsidText + "\\InprocServer32]\n@=\"" + server +
         "\"\n";
}

class TrustedRegistration : public testing::Test {
 protected:
  // Asserting S_OK rather than SUCCEEDED makes the test fail if COM was already initialised on
  // this thread. TearDown's CoUninitialize pairs with this one call.
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
  void TearDown() override { CoUninitialize(); }

  // CLSIDFromProgID and CoCreateInstance of "Test.Server" as
  // "0x<lookup> 0x<creation>", and what they wrote to standard error.
  std::string activate(std::string* written) {
    // Capture starts before either call, so a line written during the lookup or during the load
    // both end up in *written.
    testing::internal::CaptureStderr();
    CLSID clsid{};
    const HRESULT lookup = CLSIDFromProgID(u"Test.Server", &clsid);
    IUnknown* object = nullptr;
    // Creation uses kTestServerClsid rather than the looked-up clsid. It still runs after a failed
    // lookup and shows on its own whether the InprocServer32 key was read.
    const HRESULT creation = CoCreateInstance(kTestServerClsid, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IUnknown, reinterpret_cast<void**>(&object));
    // Releasing the object brings the server's live count back down between activations.
    if (object != nullptr) object->Release();
    *written = testing::internal::GetCapturedStderr();
    // "0x" plus 8 digits, twice, with a space between is 21 characters, which fits in 32 with the
    // null.
    char text[32];
    std::snprintf(text, sizeof text, "0x%08x 0x%08x", static_cast<unsigned>(lookup),
                  static_cast<unsigned>(creation));
    return text;
  }

  RegistryFiles registry_;
};

constexpr const char* kActivated = "0x00000000 0x00000000";
constexpr const char* kNotRegistered =
    "0x800401f3 0x80040154";  // CO_E_CLASSSTRING, REGDB_E_CLASSNOTREG

TEST_F(TrustedRegistration, IgnoresRegistrationsThatOthersCanWrite) {
  struct Case {
    int line;
    fs::perms fileMode;
    fs::perms folderMode;  // of the file's folder
    bool listFolder;       // AUTOMATION_REGISTRY names the folder, else the file
    std::string file;      // in the registry's folder
    std::string why;       // of the line written, "" for none
  };
  using enum fs::perms;
  // privateFolder is 0755 and privateFile is 0644, writable by the owner alone.
  const fs::perms privateFolder = owner_all | group_read | group_exec | others_read | others_exec;
  const fs::perms privateFile = owner_read | owner_write | group_read | others_read;
  // Each row has its own lettered folder, so one row's modes never apply to another's file. Group
  // write counts as "other users" just like others write. A world-writable folder with the sticky
  // bit, 01777, is accepted. When a folder is too open, a listed folder is named alone, while a
  // named file is named with "(through" its folder.
  const Case cases[] = {
      {__LINE__, privateFile, privateFolder, false, "a/mine.reg", ""},
      {__LINE__, privateFile, privateFolder, true, "b/mine.reg", ""},
      {__LINE__, privateFile | others_write, privateFolder, false, "c/open.reg",
       "c/open.reg, which is writable by other users"},
      {__LINE__, privateFile | group_write, privateFolder, true, "d/group.reg",
       "d/group.reg, which is writable by other users"},
      {__LINE__, privateFile, privateFolder | others_write, true, "e/in-open-folder.reg",
       "e, which is writable by other users"},
      {__LINE__, privateFile, privateFolder | others_write, false, "f/in-open-folder.reg",
       "f/in-open-folder.reg, which is writable by other users (through " +
           (registry_.folder() / "f").string() + ")"},
      {__LINE__, privateFile, privateFolder | all | sticky_bit, true, "g/in-sticky-folder.reg", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    // Modes are set after writing, so the write itself is never blocked by them.
    const fs::path file = registry_.write(row.file, registration(PLATFORM_TEST_SERVER));
    fs::permissions(file, row.fileMode);
    fs::permissions(file.parent_path(), row.folderMode);
    registry_.use((row.listFolder ? file.parent_path() : file).string());
    std::string written;
    EXPECT_EQ(activate(&written), row.why.empty() ? kActivated : kNotRegistered);
    // why is relative to the registry folder. For example, row e expects "AUTOMATION_REGISTRY:
    // ignoring <folder>/e, which is writable by other users".
    EXPECT_EQ(written, row.why.empty() ? ""
                                       : "AUTOMATION_REGISTRY: ignoring " +
                                             (registry_.folder() / row.why).string() + "\n");
    // Only the folder is reset. A file left open sits in a folder that no later row names.
    fs::permissions(file.parent_path(), privateFolder);
  }
}

// The message names the link, as it was listed, while the mode that decides is the mode of the
// file the link resolves to.
TEST_F(TrustedRegistration, ReadsARegistrationThroughALinkAsTheFileItNames) {
  const fs::path file = registry_.write("real/mine.reg", registration(PLATFORM_TEST_SERVER));
  fs::create_directories(registry_.folder() / "links");
  fs::create_symlink(file, registry_.folder() / "links" / "linked.reg");
  registry_.use((registry_.folder() / "links").string());
  std::string written;
  EXPECT_EQ(activate(&written), kActivated);
  EXPECT_EQ(written, "");

  // Only the target gains others_write. The link and the links folder keep their modes.
  fs::permissions(file, fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(activate(&written), kNotRegistered) << "the file the link names is what counts";
  EXPECT_EQ(written, "AUTOMATION_REGISTRY: ignoring " +
                         (registry_.folder() / "links" / "linked.reg").string() +
                         ", which is writable by other users\n");
}

TEST_F(TrustedRegistration, LoadsNoServerThatOthersCanWrite) {
  // Copying the server into its own folder lets the test open up the file and the folder without
  // touching PLATFORM_TEST_SERVER.
  const fs::path server = registry_.folder() / "servers" / "server.so";
  fs::create_directories(server.parent_path());
  fs::copy_file(PLATFORM_TEST_SERVER, server);
  registry_.useOnly(registration(server.string()));
  std::string written;
  // The file is opened first and then its folder. The registration stays private, so the lookup
  // keeps succeeding while the load is refused.
  for (const auto& [where, why] :
       {std::pair{server, std::string("is writable by other users")},
        std::pair{server.parent_path(),
                  "is writable by other users (through " + server.parent_path().string() + ")"}}) {
    SCOPED_TRACE(where);
    fs::permissions(where, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(activate(&written), "0x00000000 0x80070005");  // E_ACCESSDENIED
    const std::string line = "AUTOMATION_REGISTRY: not loading " + server.string() +
                             ", the in-process server of " + kClsidText + ", which ";
    EXPECT_EQ(written, line + why + "\n");
    // A repeat with the same cause writes nothing more. The folder case, with the same server but
    // another cause, still writes its own line.
    EXPECT_EQ(activate(&written), "0x00000000 0x80070005");
    EXPECT_EQ(written, "") << "said once";
    // Each mode is taken back before the next case. The final activation then shows that a refusal
    // does not stick once the mode is private again.
    fs::permissions(where, fs::perms::others_write, fs::perm_options::remove);
  }
  EXPECT_EQ(activate(&written), kActivated);
}

}  // namespace
