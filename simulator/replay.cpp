/*
 * Answers automation calls from a recorded list instead of a live model. answer() turns each call
 * into the recording's text form with describeCall. Under the mutex it then either checks that
 * text against the next recorded step (strict) or looks up the recorded answers for the same text
 * (by key). give() plays back the recorded outcome, result and by-reference values. Any difference
 * goes through refuse(), which writes it to the report and fails the call. finish() adds the
 * never-made calls to the report and first notes the report's size, so a later answer() can cut
 * those lines back off through resume().
 */
#include "replay.h"

#include <filesystem>
#include <mutex>

#include "replay_settings.h"
#include "value_text/value_writer.h"

namespace vardelon::simulator {
namespace {

// "Member (arguments)" as the library's recording writes the call.
std::string describeCall(OleStringView member, const DISPPARAMS& params) {
  std::string call = toUtf8(member) + " (";
  // The arguments come last-first.
  for (UINT i = params.cArgs; i > 0; --i) {
    // rgvarg holds the arguments in reverse, so counting i down from cArgs writes them in the
    // member's order: for f(a, b), rgvarg[1] is a and is written first.
    const VARIANTARG& argument = params.rgvarg[i - 1];
    // Only the first argument written, where i equals cArgs, has no separator before it.
    if (i < params.cArgs) call += ", ";
    // A by-reference VARIANT is marked with '&', the way the recording writes such an argument, as
    // in &int:{1, 2}.
    if (V_VT(&argument) == (VT_BYREF | VT_VARIANT)) call += '&';
    value_text::appendValue(call, argument);
  }
  return call + ')';
}

BSTR allocate(const std::string& utf8) {
  const OleString text = toOleString(utf8);
  // The explicit length keeps any zero units inside the text, which a length found by scanning for
  // a terminator would cut off.
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

Replay* makeBrokenReplay(std::string why, std::string reportPath) {
  // No calls and Strict mode; because broken_ is set, answer() refuses every call with this
  // message before it looks at any step.
  auto* replay = new Replay({}, Replay::Mode::Strict, std::move(reportPath));
  replay->broken_ = std::move(why);
  replay->report(replay->broken_);
  std::fprintf(stderr, "%s\n", replay->broken_.c_str());
  return replay;
}

Replay* Replay::active() {
  // A function-local static is initialised once, on the first call, even when several threads call
  // at once, so the settings are read once and the answer never changes for the process.
  static Replay* const replay = []() -> Replay* {
    const ReplaySettings settings = replaySettings();
    if (settings.recording.empty()) return nullptr;
    const std::string& mode = settings.mode;
    // An empty mode means strict.
    if (!mode.empty() && mode != "strict" && mode != "key") {
      return makeBrokenReplay("replay: " + settings.modeOrigin + " is " + simulator::quoted(mode) +
                                  ", which is neither strict nor key",
                              settings.report);
    }
    try {
      return new Replay(readRecording(settings.recording),
                        mode == "key" ? Mode::ByKey : Mode::Strict, settings.report);
    } catch (const ParseError& error) {
      // A recording that fails to parse still yields a replay, a broken one, so every call fails
      // with the parse message.
      return makeBrokenReplay("replay: " + error.what, settings.report);
    }
  }();
  return replay;
}

Replay::Replay(std::vector<RecordedCall> calls, Mode mode, std::string reportPath)
    : calls_(std::move(calls)),
      mode_(mode),
      reportPath_(std::move(reportPath)),
      made_(calls_.size(), false) {
  // Calls with the same text share one entry, which holds their indices in recorded order; every
  // entry therefore holds at least one index, which answer() relies on.
  for (std::size_t i = 0; i < calls_.size(); ++i) byKey_[calls_[i].call].answers.push_back(i);
  // The report exists from the start, so that an empty one says the program
  // made exactly the recorded calls; it is appended to, not emptied, because
  // programs replaying in turn share it.
  appendToReport("");
}

HRESULT Replay::answer(OleStringView member, DISPPARAMS& params, VARIANT* result,
                       EXCEPINFO* exception) {
  const std::string actual = describeCall(member, params);
  const std::scoped_lock lock(mutex_);
  // A call after finish() means the program came back, so resume() removes the not-made lines that
  // finish() wrote.
  if (finished_) resume();
  if (!broken_.empty()) return refuse(broken_, exception);
  if (mode_ == Mode::ByKey) {
    const auto found = byKey_.find(actual);
    if (found == byKey_.end()) {
      return refuse("replay: the call " + actual + " was not recorded", exception);
    }
    Answers& answers = found->second;
    // Once next reaches the last index it stays there, so the last recorded answer repeats: with
    // answers {4, 9}, successive calls get 4, 9, 9, 9.
    const std::size_t index = answers.answers[answers.next];
    if (answers.next + 1 < answers.answers.size()) ++answers.next;
    return give(index, params, result, exception);
  }
  const std::string step = "replay step " + std::to_string(next_ + 1) + ": ";
  // Each call beyond the recorded ones is refused, and next_ stays at calls_.size().
  if (next_ == calls_.size()) {
    return refuse(step + "expected no more calls, got " + actual, exception);
  }
  // next_ advances only when the call matches, so after a refused call the same step is still
  // expected.
  if (calls_[next_].call != actual) {
    return refuse(step + "expected " + calls_[next_].call + ", got " + actual, exception);
  }
  return give(next_++, params, result, exception);
}

HRESULT Replay::give(std::size_t index, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception) {
  const RecordedCall& call = calls_[index];
  // The step counts as made whether the recording shows success or failure, so finish() does not
  // report it.
  made_[index] = true;
  if (FAILED(call.outcome)) {
    // The exception record is filled only when the recording had a source or a description;
    // whichever of the two is missing becomes an empty text.
    if (exception != nullptr && (call.source || call.description)) {
      *exception = EXCEPINFO{};
      exception->bstrSource = allocate(call.source.value_or(""));
      exception->bstrDescription = allocate(call.description.value_or(""));
      exception->scode = call.outcome;
    }
    return call.outcome;
  }
  // The by-reference arguments, in the member's order, get what they were left holding.
  std::size_t next = 0;
  // Recorded values go to the non-null by-reference VARIANT arguments in member order, and other
  // arguments are skipped; extra recorded values are dropped, and extra arguments keep what they
  // held.
  for (UINT i = params.cArgs; i > 0 && next < call.byReference.size(); --i) {
    VARIANTARG& argument = params.rgvarg[i - 1];
    if (V_VT(&argument) != (VT_BYREF | VT_VARIANT) || V_VARIANTREF(&argument) == nullptr) continue;
    VARIANT replacement;
    // Copying before clearing leaves the argument as it was when the copy fails.
    const HRESULT copied = call.byReference[next++].copyTo(&replacement);
    if (FAILED(copied)) return copied;
    VariantClear(V_VARIANTREF(&argument));
    *V_VARIANTREF(&argument) = replacement;
  }
  // With no result pointer or no recorded result, the recorded success code is returned as it
  // stands.
  if (result != nullptr && call.result) return call.result->copyTo(result);
  return call.outcome;
}

HRESULT Replay::refuse(const std::string& description, EXCEPINFO* exception) {
  report(description);
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    exception->bstrSource = SysAllocString(OLESTR("Vardelon.Application"));
    exception->bstrDescription = allocate(description);
    exception->scode = DISP_E_EXCEPTION;
  }
  return DISP_E_EXCEPTION;
}

void Replay::finish() {
  const std::scoped_lock lock(mutex_);
  if (finished_) return;
  finished_ = true;
  std::error_code missing;
  reportedBeforeFinish_ =
      reportPath_.empty() ? 0 : std::filesystem::file_size(reportPath_, missing);
  if (missing) reportedBeforeFinish_ = 0;
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    if (made_[i]) continue;
    report("replay: recorded step " + std::to_string(i + 1) + " (line " +
           std::to_string(calls_[i].line) + ") was not made: " + calls_[i].call);
  }
}

void Replay::resume() {
  finished_ = false;
  std::error_code ignored;
  // Resizing to the size noted in finish() drops the lines it appended; an error is ignored.
  if (!reportPath_.empty())
    std::filesystem::resize_file(reportPath_, reportedBeforeFinish_, ignored);
}

void Replay::report(const std::string& line) {
  appendToReport(line + '\n');
}

void Replay::appendToReport(const std::string& text) {
  // An empty path means no report is kept.
  if (reportPath_.empty()) return;
  // Opening and closing the file for each write puts every line in the file at once; when the file
  // cannot be opened, the text is dropped.
  if (std::FILE* file = std::fopen(reportPath_.c_str(), "a")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

}  // namespace vardelon::simulator
