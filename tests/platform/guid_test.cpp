// GUID text both ways and the well-known interface identifiers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "guid_print.h"
#include "platform/automation.h"
#include "registry_files.h"

namespace {

// Formats a GUID in its 38-unit braced form; 39 leaves room for the terminator, and a successful
// StringFromGUID2 returns that count including it.
std::u16string guidText(REFGUID guid) {
  OLECHAR text[39];
  EXPECT_EQ(StringFromGUID2(guid, text, 39), 39);
  // The array converts to std::u16string up to its terminator.
  return text;
}

TEST(Guid, WellKnownInterfacesHaveTheirWindowsValues) {
  EXPECT_EQ(guidText(IID_NULL), u"{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(guidText(IID_IUnknown), u"{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(guidText(IID_IDispatch), u"{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(guidText(IID_IClassFactory), u"{00000001-0000-0000-C000-000000000046}");
}

TEST(Guid, TextNeedsRoomForTheTerminator) {
  OLECHAR text[39] = {u'x'};
  // Thirty-eight units are one short of the terminator's room, so the call returns 0. The first
  // unit, still 'x', shows nothing was written.
  EXPECT_EQ(StringFromGUID2(IID_IDispatch, text, 38), 0);
  EXPECT_EQ(text[0], u'x');
  // A null buffer is refused the same way, with 0.
  EXPECT_EQ(StringFromGUID2(IID_IDispatch, nullptr, 39), 0);
}

// Text that starts like a GUID but is not one fails, and, as on Windows, the
// fields read before the fault keep their values: Data1..Data3 the digits
// read of them, Data4 its whole bytes; the rest is untouched. Text without
// the brace is looked up as a ProgID.
TEST(Guid, ParsesRegistryForm) {
  constexpr std::uint8_t m = 0xAB;  // the marker left in untouched bytes
  // Each row's CLSID starts as this marker, so an expected GUID can show exactly which fields the
  // parser wrote before failing.
  const GUID marker = {0xABABABAB, 0xABAB, 0xABAB, {m, m, m, m, m, m, m, m}};
  const GUID expected = {
      0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  struct Case {
    int line;
    HRESULT result;
    const char16_t* text;
    GUID guid;
  };
  // Null and empty text both give S_OK with IID_NULL. Worked faults: in "0123_4567" the underscore
  // stops Data4 after 0x01 and 0x23. "{0123456-" fills Data1 with seven digits, 0x00123456, and
  // fails where an eighth is due. "CxEF" leaves Data3 at 0x000C from the one digit read.
  const Case cases[] = {
      {__LINE__, S_OK, u"{01234567-89AB-CDEF-0123-456789ABCDEF}", expected},
      {__LINE__, S_OK, u"{01234567-89ab-cdef-0123-456789abcdef}", expected},
      {__LINE__, S_OK, nullptr, IID_NULL},
      {__LINE__, S_OK, u"", IID_NULL},
      {__LINE__, CO_E_CLASSSTRING, u"01234567-89AB-CDEF-0123-456789ABCDEF", IID_NULL},
      {__LINE__, CO_E_CLASSSTRING, u"{01234567-89AB-CDEF-0123-456789ABCDEF", expected},
      {__LINE__, CO_E_CLASSSTRING, u"{01234567-89AB-CDEF-0123-456789ABCDEF} ", expected},
      {__LINE__, CO_E_CLASSSTRING, u"{01234567-89AB-CDEF-0123-456789ABCDEF0}", expected},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{01234567-89AB-CDEF-0123_456789ABCDEF}",
       {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, m, m, m, m, m, m}}},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{01234567-89AB-CDEF-0123-456789ABCDEG}",
       {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, m}}},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{01234567-89AB-CDEF-0x23-456789ABCDEF}",
       {0x01234567, 0x89AB, 0xCDEF, {m, m, m, m, m, m, m, m}}},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{01234567-89AB-CxEF-0123-456789ABCDEF}",
       {0x01234567, 0x89AB, 0x000C, {m, m, m, m, m, m, m, m}}},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{01234567+89AB-CDEF-0123-456789ABCDEF}",
       {0x01234567, 0xABAB, 0xABAB, {m, m, m, m, m, m, m, m}}},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{0123456-789AB-CDEF-0123-456789ABCDEF}",
       {0x00123456, 0xABAB, 0xABAB, {m, m, m, m, m, m, m, m}}},
      {__LINE__,
       CO_E_CLASSSTRING,
       u"{+1234567-89AB-CDEF-0123-456789ABCDEF}",
       {0, 0xABAB, 0xABAB, {m, m, m, m, m, m, m, m}}},
      {__LINE__, CO_E_CLASSSTRING, u"{12", {0x12, 0xABAB, 0xABAB, {m, m, m, m, m, m, m, m}}},
  };
  vardelon::testing::RegistryFiles registry;
  // An empty list, so the unbraced row, taken as a ProgID, finds nothing and gives
  // CO_E_CLASSSTRING.
  registry.use("");
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    // Reset for each row so that one row's partial writes cannot show up in the next.
    CLSID clsid = marker;
    EXPECT_EQ(CLSIDFromString(row.text, &clsid), row.result);
    EXPECT_EQ(clsid, row.guid);
  }
  // A null output pointer is refused even for valid text.
  EXPECT_EQ(CLSIDFromString(u"{01234567-89AB-CDEF-0123-456789ABCDEF}", nullptr), E_INVALIDARG);
}

// C callers pass GUIDs by pointer: a null one is refused, not read.
TEST(Guid, NullGuidPointersAreRefused) {
  OLECHAR text[39] = {u'x'};
  // The cast picks the pointer overload. A null GUID gives 0 and leaves the buffer untouched.
  EXPECT_EQ(StringFromGUID2(static_cast<const GUID*>(nullptr), text, 39), 0);
  EXPECT_EQ(text[0], u'x');
}

TEST(Guid, TextRoundTrips) {
  // Every Data4 byte has its high bit set, so the round trip also covers bytes above 0x7F.
  const GUID guid = {0xFEDCBA98, 0x7654, 0x3210, {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87}};
  CLSID parsed;
  ASSERT_EQ(CLSIDFromString(guidText(guid).c_str(), &parsed), S_OK);
  EXPECT_EQ(parsed, guid);
}

TEST(Guid, StringAcceptsARegisteredProgId) {
  vardelon::testing::RegistryFiles registry;
  // The registry maps Some.Class to IDispatch's identifier, which CLSIDFromString must return for
  // the unbraced name.
  registry.useOnly(std::string(vardelon::testing::kRegHeader) +
                   "[HKEY_CLASSES_ROOT\\Some.Class\\CLSID]\n"
                   "@=\"{00020400-0000-0000-C000-000000000046}\"\n");
  CLSID clsid;
  EXPECT_EQ(CLSIDFromString(u"Some.Class", &clsid), S_OK);
  EXPECT_EQ(clsid, IID_IDispatch);
}

}  // namespace
