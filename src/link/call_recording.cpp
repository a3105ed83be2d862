/*
 * Writes one line per server call to a recording file, so that the same program can be answered
 * the same way later. The process-wide recording lives in an atomic pointer: active() fills it
 * once from the switch, and recordTo() replaces it. A caller takes describeArguments() before the
 * call, because the server may change by-reference arguments, and passes that text to write()
 * afterwards with the arguments as they came back. write() builds the line without the lock, then
 * gives it its step and thread numbers under the mutex.
 */
#include "link/call_recording.h"

#include <atomic>
#include <mutex>

#include "link/file_switch.h"
#include "value_text/formatted_text.h"
#include "value_text/recording_header.h"
#include "value_text/value_writer.h"

namespace vardelon {
namespace {

// Only a by-reference VARIANT counts; by-reference arguments of any other type are neither marked
// '&' nor repeated after the outcome.
bool isByReference(const VARIANTARG& argument) {
  return V_VT(&argument) == (VT_BYREF | VT_VARIANT);
}

void appendText(std::string& out, BSTR text) {
  value_text::appendQuotedText(out, text, SysStringLen(text));
}

// Null until active() finds a switch file, or after recordTo(nullptr).
std::atomic<CallRecording*>& current() {
  static std::atomic<CallRecording*> recording{nullptr};
  return recording;
}

}  // namespace

CallRecording* CallRecording::active(JNIEnv* env) {
  // Decided by the first call. Later calls pay one load for the decision: a
  // function's static, not std::call_once, which calls into the thread library.
  static const bool decided = [env] {
    if (std::FILE* file = openSwitchFile(env, "vardelon.link.record", "VARDELON_LINK_RECORD",
                                         automation::PrivateFileUse::Empty, "recording")) {
      current().store(new CallRecording(file));
    }
    return true;
  }();
  (void)decided;
  return current().load(std::memory_order_acquire);
}

void CallRecording::recordTo(std::FILE* file) {
  // The one-time decision runs first, so a later first active() call cannot replace the recording
  // set here with one from the switch.
  active(nullptr);  // the switch is decided before it is overridden
  // The new recording is made visible before the old one is deleted.
  delete current().exchange(file != nullptr ? new CallRecording(file) : nullptr);
}

// The header is written and flushed at once, so even a recording with no calls starts with it.
CallRecording::CallRecording(std::FILE* file) : file_(file) {
  std::fputs(value_text::kRecordingHeader, file);
  std::fputc('\n', file);
  std::fflush(file);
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
  appendMemberName(line, member.name);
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
    // Source and description are both written when either is present; a null BSTR has length zero.
    if (exception.bstrSource != nullptr || exception.bstrDescription != nullptr) {
      line += " source ";
      appendText(line, exception.bstrSource);
      line += " description ";
      appendText(line, exception.bstrDescription);
    }
  }
  line += '\n';
  const std::scoped_lock lock(mutex_);
  // try_emplace keeps a known thread's number; for a new thread, size() + 1 is taken before the
  // insert, so the first thread gets 1 and the second gets 2.
  const auto thread = threadNumbers_.try_emplace(GetCurrentThreadId(), threadNumbers_.size() + 1);
  std::string prefix;
  // The step is counted under the same lock as the write, so step numbers rise in file order.
  appendFormatted(prefix, "%llu thread %u ", ++step_, thread.first->second);
  std::fwrite(prefix.data(), 1, prefix.size(), file_);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace vardelon
