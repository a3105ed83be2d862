#include "link/call_trace.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "link/file_switch.h"
#include "link/formatted_text.h"
#include "value_text/type_name.h"

namespace vardelon {
namespace {

constexpr std::size_t kTextShown = 40;

const char* typeName(VARTYPE type) {
  const char* name = value_text::typeName(type & VT_TYPEMASK);
  return name != nullptr ? name : "OTHER";
}

// Text as far as kTextShown units, with its length when cut; only ASCII is
// shown as it is, so that a line stays one line of plain text.
void showText(std::string& line, BSTR text) {
  const UINT length = SysStringLen(text);
  line += '"';
  for (UINT i = 0; i < length && i < kTextShown; ++i) {
    const OLECHAR unit = text[i];
    if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
      line += static_cast<char>(unit);
    } else {
      appendFormatted(line, "\\u%04X", static_cast<unsigned>(unit));
    }
  }
  line += '"';
  if (length > kTextShown) appendFormatted(line, "...(%u chars)", length);
}

void showShape(std::string& line, SAFEARRAY* array) {
  if (array == nullptr) {
    line += "(null)";
    return;
  }
  line += '[';
  for (UINT dimension = 1; dimension <= SafeArrayGetDim(array); ++dimension) {
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(array, dimension, &lower);
    SafeArrayGetUBound(array, dimension, &upper);
    if (dimension > 1) line += " x ";
    line += std::to_string(static_cast<long long>(upper) - lower + 1);
  }
  line += ']';
}

// A value in short form: its type, and its value for a scalar or its shape
// for an array. With `withValue` false, type and shape only.
void showValue(std::string& line, const VARIANT& value, bool withValue) {
  const VARTYPE type = V_VT(&value);
  if (type == (VT_BYREF | VT_VARIANT)) {
    line += "BYREF ";
    if (V_VARIANTREF(&value) != nullptr) showValue(line, *V_VARIANTREF(&value), withValue);
    return;
  }
  if (type & VT_ARRAY) {
    line += "ARRAY ";
    line += typeName(type);
    showShape(line, V_ARRAY(&value));
    return;
  }
  line += typeName(type);
  if (!withValue) return;
  switch (type) {
    case VT_I1:
      appendFormatted(line, " %d", static_cast<int>(V_I1(&value)));
      break;
    case VT_I2:
      appendFormatted(line, " %d", static_cast<int>(V_I2(&value)));
      break;
    case VT_I4:
      appendFormatted(line, " %ld", static_cast<long>(V_I4(&value)));
      break;
    case VT_R4:
      appendFormatted(line, " %.10g", static_cast<double>(V_R4(&value)));
      break;
    case VT_R8:
      appendFormatted(line, " %.10g", V_R8(&value));
      break;
    case VT_BOOL:
      appendFormatted(line, " %d", static_cast<int>(V_BOOL(&value)));
      break;
    case VT_BSTR:
      line += ' ';
      showText(line, V_BSTR(&value));
      break;
    default:
      break;
  }
}

}  // namespace

CallTrace* CallTrace::active(JNIEnv* env) {
  static std::once_flag decided;
  static CallTrace* trace = nullptr;
  std::call_once(decided, [env] {
    const std::string name = switchFileName(env, "vardelon.link.trace", "VARDELON_LINK_TRACE");
    if (name.empty()) return;
    if (std::FILE* file = std::fopen(name.c_str(), "a")) trace = new CallTrace(file);
  });
  return trace;
}

void CallTrace::write(const MemberRow& member, std::initializer_list<VARIANTARG> arguments,
                      HRESULT outcome, const VARIANT* result, std::chrono::nanoseconds took) {
  using std::chrono::duration;
  std::string line;
  appendFormatted(line, "+%.10gms thread %lu ",
                  duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count(),
                  static_cast<unsigned long>(GetCurrentThreadId()));
  line += member.javaMethod;
  line += ": ";
  for (const OLECHAR* unit = member.name; *unit != 0; ++unit) line += static_cast<char>(*unit);
  line += member.invokeKind == DISPATCH_PROPERTYGET ? " PROPERTYGET (" : " METHOD (";
  const char* separator = "";
  for (const VARIANTARG& argument : arguments) {
    line += separator;
    showValue(line, argument, true);
    separator = ", ";
  }
  line += SUCCEEDED(outcome) ? ") -> ok " : ") -> failed ";
  appendFormatted(line, "0x%x", static_cast<unsigned>(outcome));
  if (result != nullptr && SUCCEEDED(outcome)) {
    line += ' ';
    showValue(line, *result, false);
  }
  appendFormatted(line, " in %.10g us\n", duration<double, std::micro>(took).count());
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace vardelon
