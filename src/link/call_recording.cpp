#include "link/call_recording.h"

#include <atomic>
#include <mutex>

#include "link/file_switch.h"
#include "value_text/value_writer.h"

namespace vardelon {
namespace {

constexpr char kFirstLine[] = "vardelon-recording 1\n";

bool isByReference(const VARIANTARG& argument) {
  return V_VT(&argument) == (VT_BYREF | VT_VARIANT);
}

void appendText(std::string& out, BSTR text) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = text;
  value_text::appendValue(out, value);  // borrows the text, frees nothing
}

std::atomic<CallRecording*>& current() {
  static std::atomic<CallRecording*> recording{nullptr};
  return recording;
}

}  // namespace

CallRecording* CallRecording::active(JNIEnv* env) {
  static std::once_flag decided;
  std::call_once(decided, [env] {
    const std::string name = switchFileName(env, "vardelon.link.record", "VARDELON_LINK_RECORD");
    if (name.empty()) return;
    if (std::FILE* file = std::fopen(name.c_str(), "w")) {
      std::fputs(kFirstLine, file);
      std::fflush(file);
      current().store(new CallRecording(file));
    }
  });
  return current().load(std::memory_order_acquire);
}

void CallRecording::recordTo(std::FILE* file) {
  active(nullptr);  // the switch is decided before it is overridden
  if (file != nullptr) {
    std::fputs(kFirstLine, file);
    std::fflush(file);
  }
  delete current().exchange(file != nullptr ? new CallRecording(file) : nullptr);
}

std::string CallRecording::describeArguments(std::initializer_list<VARIANTARG> arguments) {
  std::string out = "(";
  const char* separator = "";
  for (const VARIANTARG& argument : arguments) {
    out += separator;
    if (isByReference(argument)) out += '&';
    value_text::appendValue(out, argument);
    separator = ", ";
  }
  out += ')';
  return out;
}

void CallRecording::write(const MemberRow& member, const std::string& arguments,
                          std::initializer_list<VARIANTARG> after, HRESULT outcome,
                          const VARIANT* result, const EXCEPINFO& exception) {
  std::string line;
  for (const OLECHAR* unit = member.name; *unit != 0; ++unit) line += static_cast<char>(*unit);
  line += ' ';
  line += arguments;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(outcome));
  if (SUCCEEDED(outcome)) {
    line += " -> ok";
    if (result != nullptr) {
      line += ' ';
      value_text::appendValue(line, *result);
    }
    for (const VARIANTARG& argument : after) {
      if (!isByReference(argument)) continue;
      line += " &";
      value_text::appendValue(line, argument);
    }
  } else {
    line += " -> failed ";
    line += code;
    if (exception.bstrSource != nullptr || exception.bstrDescription != nullptr) {
      line += " source ";
      appendText(line, exception.bstrSource);
      line += " description ";
      appendText(line, exception.bstrDescription);
    }
  }
  line += '\n';
  const std::scoped_lock lock(mutex_);
  const std::string prefix =
      std::to_string(++step_) + " thread " + std::to_string(GetCurrentThreadId()) + ' ';
  std::fwrite(prefix.data(), 1, prefix.size(), file_);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace vardelon
