// RegGetValueW over the registrations: named and default string values as
// the .reg files write, replace and delete them, and the sizes, types and
// errors that Windows gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation.h"
#include "registry_files.h"

namespace {

using vardelon::testing::kRegHeader;
using vardelon::testing::RegistryFiles;

// kKey is relative to HKEY_CLASSES_ROOT, and kKeyLine names the same key with its root spelled
// out, as a .reg file needs it. The table and SizesAndArguments write with one and read with the
// other, so the two must change together.
constexpr const char16_t* kKey = u"CLSID\\{11111111-2222-3333-4455-66778899AABB}\\Replay";
const std::string kKeyLine =
    "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4455-66778899AABB}\\Replay]\n";

// The value's text, or the error that RegGetValueW returned, as "error N".
std::u16string valueOf(HKEY root, const char16_t* key, const char16_t* name) {
  // The first call passes no buffer and only asks for the size, which counts the terminating null
  // in bytes. For example, "key" needs 4 * 2 = 8 bytes.
  DWORD bytes = 0;
  LSTATUS status = RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
  // Every failure becomes text, so a table row can expect a missing key, a missing value and a
  // value of another type as one string.
  if (status != ERROR_SUCCESS) {
    const std::string code = std::to_string(status);
    // Widening char by char is enough because to_string yields only ASCII digits and a sign.
    return u"error " + std::u16string(code.begin(), code.end());
  }
  // The buffer holds bytes / 2 characters, so 8 bytes gives 4. The '?' filler would show through
  // if Windows wrote fewer characters than it reported.
  std::u16string text(bytes / sizeof(char16_t), u'?');
  DWORD type = 0;
  status = RegGetValueW(root, key, name, RRF_RT_REG_SZ, &type, text.data(), &bytes);
  EXPECT_EQ(status, ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // On the second call, bytes goes in as the buffer's size and comes back as the size written.
  // Equality shows that the first call's answer was exact.
  EXPECT_EQ(bytes, text.size() * sizeof(char16_t));
  EXPECT_EQ(text.back(), u'\0') << "the text ends with its null";
  // Dropping the null leaves just the text. An empty value reports 2 bytes, a lone null, and so
  // comes back as an empty string.
  text.pop_back();
  return text;
}

TEST(RegistryValue, ReadsNamedAndDefaultValuesAsRegeditWritesThem) {
  struct Case {
    int line;
    const char* what;
    std::string values;  // the key's lines after its [key] line
    const char16_t* name;
    std::u16string expected;  // "error 2": ERROR_FILE_NOT_FOUND
  };
  const Case cases[] = {
      {__LINE__, "default value by null name", "@=\"rec.txt\"\n", nullptr, u"rec.txt"},
      {__LINE__, "default value by empty name", "@=\"rec.txt\"\n", u"", u"rec.txt"},
      {__LINE__, "named value", "@=\"rec.txt\"\n\"Mode\"=\"key\"\n", u"Mode", u"key"},
      {__LINE__, "names compare without case", "\"MODE\"=\"key\"\n", u"mode", u"key"},
      {__LINE__, "escapes in name and text", "\"A\\\"b\"=\"c:\\\\d\"\n", u"A\"b", u"c:\\d"},
      {__LINE__, "non-ASCII text", "\"Report\"=\"r\xC3\xA9sum\xC3\xA9\"\n", u"Report",
       u"r\u00e9sum\u00e9"},
      {__LINE__, "empty text", "\"Mode\"=\"\"\n", u"Mode", u""},
      {__LINE__, "later value replaces", "\"Mode\"=\"key\"\n\"mode\"=\"strict\"\n", u"Mode",
       u"strict"},
      {__LINE__, "deleted value", "\"Mode\"=\"key\"\n\"Mode\"=-\n", u"Mode", u"error 2"},
      {__LINE__, "deleting a named value keeps the default", "@=\"r\"\n\"Mode\"=-\n", nullptr,
       u"r"},
      {__LINE__, "other types are not strings", "\"Count\"=dword:00000001\n", u"Count", u"error 2"},
      {__LINE__, "unterminated name", "\"Mode=\"key\"\n", u"Mode", u"error 2"},
      {__LINE__, "missing value in a present key", "@=\"r\"\n", u"Mode", u"error 2"},
      {__LINE__, "key without values", "", nullptr, u"error 2"},
  };
  // Each row builds a fresh RegistryFiles from only its own lines, so a value written by one row
  // can't answer for the next.
  for (const Case& row : cases) {
    // The row's source line, through SCOPED_TRACE, tells which case failed when EXPECT_EQ reports
    // inside the loop.
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    RegistryFiles registry;
    registry.useOnly(kRegHeader + kKeyLine + row.values);
    EXPECT_EQ(valueOf(HKEY_CLASSES_ROOT, kKey, row.name), row.expected);
  }
}

// The value is written once under HKEY_CURRENT_USER\Software\Classes, and each of the three class
// roots reads it back.
TEST(RegistryValue, ClassKeysAreOneUnderEveryRoot) {
  RegistryFiles registry;
  registry.useOnly(kRegHeader +
                   "[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\"
                   "{11111111-2222-3333-4455-66778899AABB}\\Replay]\n\"Mode\"=\"key\"\n");
  EXPECT_EQ(valueOf(HKEY_CLASSES_ROOT, kKey, u"Mode"), u"key");
  EXPECT_EQ(
      valueOf(HKEY_CURRENT_USER, (u"Software\\Classes\\" + std::u16string(kKey)).c_str(), u"Mode"),
      u"key");
  EXPECT_EQ(
      valueOf(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Classes\\" + std::u16string(kKey)).c_str(), u"Mode"),
      u"key");
  // Without the Software\Classes prefix, the same path under HKEY_CURRENT_USER is an ordinary key
  // and is not found.
  EXPECT_EQ(valueOf(HKEY_CURRENT_USER, kKey, u"Mode"), u"error 2") << "not a class key";
}

// Sizes, buffers and arguments as Windows checks them.
TEST(RegistryValue, SizesAndArguments) {
  RegistryFiles registry;
  registry.useOnly(kRegHeader + kKeyLine + "\"Mode\"=\"key\"\n");
  // "key" and its null need 4 * 2 = 8 bytes.
  constexpr DWORD kNeeded = 4 * sizeof(char16_t);  // "key" and its null

  DWORD bytes = 0;
  // With RRF_RT_ANY and no buffer, the call reports only the size.
  EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, kKey, u"Mode", RRF_RT_ANY, nullptr, nullptr, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(bytes, kNeeded);

  // Three characters are 6 bytes, less than the 8 needed. The call refuses, reports 8 and leaves
  // "xxx" untouched.
  char16_t small[3] = {u'x', u'x', u'x'};
  bytes = sizeof small;
  EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, kKey, u"Mode", RRF_RT_REG_SZ, nullptr, small, &bytes),
            ERROR_MORE_DATA);
  EXPECT_EQ(bytes, kNeeded) << "the size it needs";
  EXPECT_EQ(std::u16string(small, 3), u"xxx") << "nothing written into a small buffer";

  char16_t room[8];
  EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, kKey, u"Mode", RRF_RT_REG_SZ, nullptr, room, nullptr),
            ERROR_INVALID_PARAMETER)
      << "a buffer without its size";
  // The call above passed no size, so bytes still held 8 from the refusal. It is reset to room's
  // 16 bytes.
  bytes = sizeof room;
  // With flags 0, no value type passes the filter, so even a present string answers
  // ERROR_UNSUPPORTED_TYPE.
  EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, kKey, u"Mode", 0, nullptr, room, &bytes),
            ERROR_UNSUPPORTED_TYPE)
      << "no type allowed";
  EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, kKey, u"Mode", 0x10 /* RRF_RT_REG_DWORD */, nullptr,
                         room, &bytes),
            ERROR_UNSUPPORTED_TYPE);
  // This handle is neither a predefined root nor an opened key.
  EXPECT_EQ(RegGetValueW(reinterpret_cast<HKEY>(0x1234), kKey, u"Mode", RRF_RT_REG_SZ, nullptr,
                         room, &bytes),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, u"CLSID\\Nothing", u"Mode", RRF_RT_REG_SZ, nullptr,
                         room, &bytes),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
