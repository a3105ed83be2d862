// GUIDs: the interface identifiers the layer knows, and GUID text in the
// registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <cstring>

#include "com.h"
#include "layer_internal.h"

extern "C" {
const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMarshal = {0x00000003, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IGlobalInterfaceTable = {0x00000146, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID CLSID_StdGlobalInterfaceTable = {
    0x00000323, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}

namespace {

constexpr int kGuidTextLength = 38;  // without the terminating zero
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

int hexValue(char16_t digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'a' && digit <= u'f') return digit - u'a' + 10;
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  return -1;
}

// Where each byte of the GUID, in the order Data1..Data4 are written, sits
// in the text; Data1..Data3 are written most significant byte first.
constexpr int kBytePositions[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};

// The GUID's 16 bytes in written order (Data1..Data3 big-endian).
void writtenBytes(const GUID& guid, std::uint8_t bytes[16]) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.Data1 >> (24 - 8 * i));
  bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
  bytes[5] = static_cast<std::uint8_t>(guid.Data2);
  bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
  bytes[7] = static_cast<std::uint8_t>(guid.Data3);
  std::memcpy(bytes + 8, guid.Data4, 8);
}

bool isSeparatorPosition(int position) {
  return position == 9 || position == 14 || position == 19 || position == 24;
}

// Reads GUID text one unit at a time; past the end it reads zeros.
class GuidText {
 public:
  explicit GuidText(std::u16string_view text) : text_(text) {}

  bool skip(char16_t expected) { return next() == expected; }
  bool atEnd() const { return position_ == text_.size(); }

  // Reads `digits` hex digits into `field`, which keeps those read before a
  // wrong one, as Windows leaves it.
  template <typename Field>
  bool field(int digits, Field& field) {
    field = 0;
    for (int i = 0; i < digits; ++i) {
      const int digit = hexValue(next());
      if (digit < 0) return false;
      field = static_cast<Field>(field << 4 | digit);
    }
    return true;
  }

  // A byte of Data4 is written only when both its digits are right.
  bool byte(std::uint8_t& byte) {
    std::uint8_t value = 0;
    if (!field(2, value)) return false;
    byte = value;
    return true;
  }

 private:
  char16_t next() { return position_ < text_.size() ? text_[position_++] : u'\0'; }

  std::u16string_view text_;
  std::size_t position_ = 0;
};

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into `guid` up to the first
// wrong unit, leaving the fields after it untouched; whether the whole text
// was read.
bool readGuid(std::u16string_view text, GUID& guid) {
  GuidText reader(text);
  if (!reader.skip(u'{') || !reader.field(8, guid.Data1) || !reader.skip(u'-') ||
      !reader.field(4, guid.Data2) || !reader.skip(u'-') || !reader.field(4, guid.Data3)) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if ((i == 0 || i == 2) && !reader.skip(u'-')) return false;
    if (!reader.byte(guid.Data4[i])) return false;
  }
  return reader.skip(u'}') && reader.atEnd();
}

}  // namespace

namespace automation {

std::optional<GUID> parseGuid(std::u16string_view text) {
  GUID guid{};
  if (!readGuid(text, guid)) return std::nullopt;
  return guid;
}

}  // namespace automation

extern "C" {

// As on Windows, no text means the null CLSID, and text that does not start
// with a brace is taken for a ProgID. Malformed GUID text keeps what was read
// of it.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  if (text == nullptr || *text == 0) {
    *clsid = IID_NULL;
    return S_OK;
  }
  if (*text != u'{') return CLSIDFromProgID(text, clsid);
  return readGuid(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

int StringFromGUID2(const GUID* guid, LPOLESTR buffer, int capacity) {
  if (guid == nullptr || buffer == nullptr || capacity < kGuidTextLength + 1) return 0;
  std::uint8_t bytes[16];
  writtenBytes(*guid, bytes);
  for (int position = 0; position < kGuidTextLength; ++position) {
    buffer[position] = isSeparatorPosition(position) ? u'-' : u'0';
  }
  buffer[0] = u'{';
  buffer[kGuidTextLength - 1] = u'}';
  buffer[kGuidTextLength] = 0;
  for (int i = 0; i < 16; ++i) {
    buffer[kBytePositions[i]] = kHexDigits[bytes[i] >> 4];
    buffer[kBytePositions[i] + 1] = kHexDigits[bytes[i] & 0xF];
  }
  return kGuidTextLength + 1;
}

}  // extern "C"
