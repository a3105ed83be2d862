// The .reg reader, seen through ProgID and InprocServer32 lookups: headers,
// encodings, escapes, comments, deletions, malformed lines, and the list of
// files and folders that AUTOMATION_REGISTRY names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "guid_print.h"
#include "platform/automation.h"
#include "platform/portable/registry.h"
#include "registry_files.h"

namespace {

using namespace std::string_literals;
using vardelon::testing::kRegHeader;
using vardelon::testing::RegistryFiles;

// {11111111-2222-3333-4455-66778899AABB}
constexpr CLSID kClsid = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}};
// {0F0E0D0C-0B0A-0908-0706-050403020100}
constexpr CLSID kOtherClsid = {0x0F0E0D0C, 0x0B0A, 0x0908, {7, 6, 5, 4, 3, 2, 1, 0}};

// Building blocks for the cases: the Test.Thing ProgID key, and a default value for each of the
// two CLSIDs above.
const std::string kProgIdKey = "[HKEY_CLASSES_ROOT\\Test.Thing\\CLSID]\n";
const std::string kClsidValue = "@=\"{11111111-2222-3333-4455-66778899AABB}\"\n";
const std::string kOtherValue = "@=\"{0F0E0D0C-0B0A-0908-0706-050403020100}\"\n";

// Maps CO_E_CLASSSTRING to nullopt, after checking that the output was set to IID_NULL. Any other
// result must be S_OK.
std::optional<CLSID> progIdLookup(const char16_t* progId) {
  CLSID clsid;
  const HRESULT result = CLSIDFromProgID(progId, &clsid);
  if (result == CO_E_CLASSSTRING) {
    EXPECT_EQ(clsid, IID_NULL);
    return std::nullopt;
  }
  EXPECT_EQ(result, S_OK);
  return clsid;
}

// Makes the file regedit writes: the FF FE byte-order mark, then each ASCII byte followed by a
// zero byte. For example, "@" becomes the pair 40 00.
std::string utf16le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The expected field is the CLSID that Test.Thing must map to, or nullopt when the file should
// register nothing for it.
struct ProgIdCase {
  int line;
  const char* what;
  std::string file;
  std::optional<CLSID> expected;
};

TEST(RegFile, ReadsProgIdRegistrations) {
  // For example, in "later value wins" kOtherValue and then kClsidValue sit under one key, so the
  // lookup gives kClsid. In "deleting a sibling" the Test.Thing2 deletion must not remove
  // Test.Thing by prefix. A malformed line is skipped while reading goes on, but a key line
  // without its bracket drops the values under it.
  const ProgIdCase cases[] = {
      {__LINE__, "version 5 header", kRegHeader + kProgIdKey + kClsidValue, kClsid},
      {__LINE__, "REGEDIT4 header", "REGEDIT4\n" + kProgIdKey + kClsidValue, kClsid},
      {__LINE__, "blank lines before the header",
       "\n  \nWindows Registry Editor Version 5.00\n" + kProgIdKey + kClsidValue, kClsid},
      {__LINE__, "no header: file ignored", kProgIdKey + kClsidValue, std::nullopt},
      {__LINE__, "wrong header: file ignored",
       "Windows Registry Editor Version 4.00\n" + kProgIdKey + kClsidValue, std::nullopt},
      {__LINE__, "CRLF line ends",
       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\Test.Thing\\CLSID]\r\n"
       "@=\"{11111111-2222-3333-4455-66778899AABB}\"\r\n",
       kClsid},
      {__LINE__, "no final line end",
       kRegHeader + kProgIdKey + kClsidValue.substr(0, kClsidValue.size() - 1), kClsid},
      {__LINE__, "UTF-8 byte-order mark", "\xEF\xBB\xBF" + kRegHeader + kProgIdKey + kClsidValue,
       kClsid},
      {__LINE__, "UTF-16LE as regedit writes it",
       utf16le(std::string(kRegHeader) + kProgIdKey + kClsidValue), kClsid},
      {__LINE__, "comments and other values",
       kRegHeader + "; a comment\n" + kProgIdKey +
           "; @=\"{0F0E0D0C-0B0A-0908-0706-050403020100}\"\n" +
           "\"CLSID\"=\"{0F0E0D0C-0B0A-0908-0706-050403020100}\"\n" + kClsidValue +
           "\"Other\"=dword:00000001\n",
       kClsid},
      {__LINE__, "comment after the value",
       kRegHeader + kProgIdKey + "@=\"{11111111-2222-3333-4455-66778899AABB}\" ; why\n", kClsid},
      {__LINE__, "spaces around the equals sign and indentation",
       kRegHeader + kProgIdKey + "  @ = \"{11111111-2222-3333-4455-66778899AABB}\"\n", kClsid},
      {__LINE__, "key names in any case",
       kRegHeader + "[hkey_classes_root\\TEST.THING\\clsid]\n" + kClsidValue, kClsid},
      {__LINE__, "lower-case GUID text",
       kRegHeader + kProgIdKey + "@=\"{11111111-2222-3333-4455-66778899aabb}\"\n", kClsid},
      {__LINE__, "machine classes key",
       kRegHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Test.Thing\\CLSID]\n" + kClsidValue,
       kClsid},
      {__LINE__, "user classes key",
       kRegHeader + "[HKEY_CURRENT_USER\\Software\\Classes\\Test.Thing\\CLSID]\n" + kClsidValue,
       kClsid},
      {__LINE__, "other root",
       kRegHeader + "[HKEY_LOCAL_MACHINE\\Test.Thing\\CLSID]\n" + kClsidValue, std::nullopt},
      {__LINE__, "key without the CLSID subkey",
       kRegHeader + "[HKEY_CLASSES_ROOT\\Test.Thing]\n" + kClsidValue, std::nullopt},
      {__LINE__, "key without a default value", kRegHeader + kProgIdKey, std::nullopt},
      {__LINE__, "value before any key", kRegHeader + kClsidValue + kProgIdKey, std::nullopt},
      {__LINE__, "value that is not a GUID",
       kRegHeader + kProgIdKey + "@=\"11111111-2222-3333-4455-66778899AABB\"\n", std::nullopt},
      {__LINE__, "value that is not a string", kRegHeader + kProgIdKey + "@=hex:01,02\n",
       std::nullopt},
      {__LINE__, "unterminated string skipped",
       kRegHeader + kProgIdKey + "@=\"{11111111-2222-3333-4455-66778899AABB}\n", std::nullopt},
      {__LINE__, "text after the string skipped",
       kRegHeader + kProgIdKey + "@=\"{11111111-2222-3333-4455-66778899AABB}\"x\n", std::nullopt},
      {__LINE__, "malformed line does not end the file",
       kRegHeader + kProgIdKey + "@=\"{broken\n@@@\n" + kClsidValue, kClsid},
      {__LINE__, "key line without its bracket drops the values under it",
       kRegHeader + "[HKEY_CLASSES_ROOT\\Test.Thing\\CLSID\n" + kClsidValue, std::nullopt},
      {__LINE__, "later value wins", kRegHeader + kProgIdKey + kOtherValue + kClsidValue, kClsid},
      {__LINE__, "value deleted", kRegHeader + kProgIdKey + kClsidValue + "@=-\n", std::nullopt},
      {__LINE__, "key deleted with its subkeys",
       kRegHeader + kProgIdKey + kClsidValue + "[-HKEY_CLASSES_ROOT\\Test.Thing]\n", std::nullopt},
      {__LINE__, "deleting a sibling with a longer name keeps the key",
       kRegHeader + kProgIdKey + kClsidValue + "[-HKEY_CLASSES_ROOT\\Test.Thing2]\n", kClsid},
      {__LINE__, "empty file", "", std::nullopt},
      {__LINE__, "binary noise skipped",
       kRegHeader + "\0\x01[\xFF\n@=\"\xFF\n[]\n@=\"x\"\n"s + kProgIdKey + kClsidValue, kClsid},
  };
  // Each row gets a fresh registry holding only its own file.
  for (const ProgIdCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    RegistryFiles registry;
    registry.useOnly(row.file);
    EXPECT_EQ(progIdLookup(u"Test.Thing"), row.expected);
  }
}

TEST(RegFile, ProgIdsCompareWithoutCase) {
  RegistryFiles registry;
  registry.useOnly(kRegHeader + kProgIdKey + kClsidValue);
  EXPECT_EQ(progIdLookup(u"test.THING"), kClsid);
  // A longer name, a prefix and the empty name must all miss; only case is ignored.
  EXPECT_EQ(progIdLookup(u"Test.Thing2"), std::nullopt);
  EXPECT_EQ(progIdLookup(u"Test"), std::nullopt);
  EXPECT_EQ(progIdLookup(u""), std::nullopt);
}

TEST(RegFile, ProgIdArgumentsAreChecked) {
  CLSID clsid;
  // A null ProgID or a null output pointer is refused with E_INVALIDARG.
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromProgID(u"Test.Thing", nullptr), E_INVALIDARG);
}

struct ServerCase {
  int line;
  const char* what;
  std::string value;     // the @= line's right-hand side
  std::string expected;  // relative expectations are taken against the folder
  bool relativeToFolder;
};

TEST(RegFile, ReadsInprocServerPaths) {
  // Only a backslash or a quote is unescaped; "\n" stays two characters. A relative path is joined
  // to the folder of the file that names it.
  const ServerCase cases[] = {
      {__LINE__, "absolute path", "\"/opt/servers/server.so\"", "/opt/servers/server.so", false},
      {__LINE__, "relative path", "\"server.so\"", "server.so", true},
      {__LINE__, "relative path into a subfolder", "\"lib/server.so\"", "lib/server.so", true},
      {__LINE__, "escaped backslash", "\"/opt/a\\\\b.so\"", "/opt/a\\b.so", false},
      {__LINE__, "escaped quote", "\"/opt/a\\\"b.so\"", "/opt/a\"b.so", false},
      {__LINE__, "other escapes kept as written", "\"/opt/a\\nb.so\"", "/opt/a\\nb.so", false},
      {__LINE__, "empty path: not registered", "\"\"", "", false},
  };
  for (const ServerCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    RegistryFiles registry;
    // The file sits in a reg/ subfolder, so a relative path must resolve against that folder. For
    // example, "server.so" becomes the folder's reg/server.so.
    const auto file = registry.write(
        "reg/servers.reg",
        std::string(kRegHeader) +
            "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4455-66778899AABB}\\InprocServer32]\n"
            "@=" +
            row.value + "\n\"ThreadingModel\"=\"Both\"\n");
    // The file just written is the one listed for the lookups.
    registry.use(file.string());
    const std::optional<std::string> server = automation::registry::inprocServerOf(kClsid);
    // An empty expectation means the empty path registers nothing.
    if (row.expected.empty()) {
      EXPECT_EQ(server, std::nullopt);
    } else {
      const std::string expected =
          row.relativeToFolder ? (file.parent_path() / row.expected).string() : row.expected;
      EXPECT_EQ(server, expected);
    }
    // A CLSID with no key of its own must not pick up this one's server.
    EXPECT_EQ(automation::registry::inprocServerOf(kOtherClsid), std::nullopt);
  }
}

TEST(RegFile, ClsidKeysCompareWithoutCase) {
  RegistryFiles registry;
  // Root, CLSID text and subkey are all lower case, yet the lookup must still find the server.
  registry.useOnly(std::string(kRegHeader) +
                   "[hkey_classes_root\\clsid\\{11111111-2222-3333-4455-66778899aabb}\\"
                   "inprocserver32]\n@=\"/x.so\"\n");
  EXPECT_EQ(automation::registry::inprocServerOf(kClsid), "/x.so");
}

TEST(RegFile, ListsFilesAndFoldersInOrder) {
  RegistryFiles registry;
  const auto first = registry.write("first.reg", kRegHeader + kProgIdKey + kOtherValue);
  // A folder contributes its .reg files in name order, and nothing else.
  registry.write("folder/b.reg", kRegHeader + kProgIdKey + kClsidValue);
  registry.write("folder/a.reg", kRegHeader + kProgIdKey + kOtherValue);
  registry.write("folder/c.txt", kRegHeader + kProgIdKey + kOtherValue);
  // c.txt and d.reg.bak are skipped: only names ending in .reg are read.
  registry.write("folder/d.reg.bak", kRegHeader + kProgIdKey + kOtherValue);
  const auto folder = registry.folder() / "folder";

  // Entries are colon-separated and read in order, so a later entry's values override an earlier
  // one's.
  registry.use(first.string() + ":" + folder.string());
  EXPECT_EQ(progIdLookup(u"Test.Thing"), kClsid) << "the folder's b.reg is read last";

  registry.use(folder.string() + ":" + first.string());
  EXPECT_EQ(progIdLookup(u"Test.Thing"), kOtherClsid) << "the file listed last wins";

  // Empty entries at both ends and a missing file are skipped, leaving first.reg alone to decide.
  registry.use("::" + registry.folder().string() + "/missing.reg:" + first.string() + ":");
  EXPECT_EQ(progIdLookup(u"Test.Thing"), kOtherClsid) << "empty and missing entries are skipped";
}

// A deletion takes the key and every key below it, whatever the case or the
// alias it is written with, and nothing beside it; a later file can write
// the key again.
TEST(RegFile, DeletionsRemoveWholeSubtreesAndLaterFilesOverride) {
  // Builds a ProgID key for the name, mapped to kClsid.
  const auto progId = [](const std::string& name) {
    return "[HKEY_CLASSES_ROOT\\" + name + "\\CLSID]\n" + kClsidValue;
  };
  RegistryFiles registry;
  const auto first = registry.write(
      "1.reg", kRegHeader + progId("Doomed") + progId("Doomed\\Child") +
                   progId("Doomed\\Child\\Grandchild") + progId("Doomed-Sibling") +
                   progId("Doomed.Sibling") + progId("DoomedSibling") + progId("Doome"));
  // The deletion uses the machine classes alias and upper case, yet must remove the
  // HKEY_CLASSES_ROOT keys written in 1.reg.
  const auto second =
      registry.write("2.reg", kRegHeader + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\DOOMED]\n");
  const auto third = registry.write(
      "3.reg", kRegHeader + "[HKEY_CLASSES_ROOT\\Doomed\\Child\\CLSID]\n" + kOtherValue);
  registry.use(first.string() + ":" + second.string());
  for (const std::string gone : {"Doomed", "Doomed\\Child", "Doomed\\Child\\Grandchild"}) {
    EXPECT_EQ(progIdLookup(std::u16string(gone.begin(), gone.end()).c_str()), std::nullopt) << gone;
  }
  // These share "Doomed" as a prefix or are a prefix of it, and must all survive the deletion.
  for (const std::string kept : {"Doomed-Sibling", "Doomed.Sibling", "DoomedSibling", "Doome"}) {
    EXPECT_EQ(progIdLookup(std::u16string(kept.begin(), kept.end()).c_str()), kClsid) << kept;
  }
  // 3.reg writes Doomed\Child again after the deletion. The grandchild is not rewritten, so it
  // stays gone.
  registry.use(first.string() + ":" + second.string() + ":" + third.string());
  EXPECT_EQ(progIdLookup(u"Doomed\\Child"), kOtherClsid) << "written again by a later file";
  EXPECT_EQ(progIdLookup(u"Doomed\\Child\\Grandchild"), std::nullopt);
  // With the order reversed, the deletion comes last and removes the rewrite.
  registry.use(third.string() + ":" + second.string());
  EXPECT_EQ(progIdLookup(u"Doomed\\Child"), std::nullopt) << "deleted by a later file";
}

TEST(RegFile, RegistrationsAreReadAfreshOnEachLookup) {
  RegistryFiles registry;
  registry.useOnly(kRegHeader + kProgIdKey + kClsidValue);
  EXPECT_EQ(progIdLookup(u"Test.Thing"), kClsid);
  // The second file replaces the first between lookups, and the next lookup must already see it.
  registry.useOnly(kRegHeader + kProgIdKey + kOtherValue);
  EXPECT_EQ(progIdLookup(u"Test.Thing"), kOtherClsid);
}

TEST(RegFile, EmptyOrUnsetVariableDropsTheListedFiles) {
  RegistryFiles registry;
  registry.useOnly(kRegHeader + kProgIdKey + kClsidValue);
  // An empty list drops the files listed before, so the ProgID is no longer found.
  registry.use("");
  EXPECT_EQ(progIdLookup(u"Test.Thing"), std::nullopt);
  // Unset, the system folder is read; it does not know this test's ProgID.
  unsetenv(kAutomationRegistryVariable);
  EXPECT_EQ(progIdLookup(u"Test.Thing"), std::nullopt);
}

}  // namespace
