/*
 * Answers automation calls from a recorded list and writes each difference to a report file held
 * open for the process. active() builds the process's single replay from the settings on its first
 * call. answer() renders each call as recording text and, under the mutex, hands it to answerByKey
 * or answerInOrder; give() then plays back the recorded outcome, result and by-reference values.
 * Each step is Pending, Made or NotMade: answerInOrder may skip ahead a few steps and mark the
 * ones passed over NotMade. finish() reports the steps still Pending, and resume() cuts those
 * lines back out when the program calls again.
 */
#include "replay/replay.h"

#include <mutex>

#include "platform/private_file.h"
#include "replay/replay_settings.h"
#include "value_text/value_writer.h"

namespace vardelon::simulator {
namespace {

// "Member (arguments)" as the library's recording writes the call.
std::string describeCall(OleStringView member, const DISPPARAMS& params) {
  std::string call = toUtf8(member) + " (";
  // The arguments come last-first.
  for (UINT i = params.cArgs; i > 0; --i) {
    // rgvarg holds the arguments last-first, so counting i down from cArgs writes them in the
    // member's order, for f(a, b) a first.
    const VARIANTARG& argument = params.rgvarg[i - 1];
    if (i < params.cArgs) call += ", ";
    // '&' marks a by-reference VARIANT the way the recording writes it.
    if (V_VT(&argument) == (VT_BYREF | VT_VARIANT)) call += '&';
    value_text::appendValue(call, argument);
  }
  return call + ')';
}

BSTR allocate(const std::string& utf8) {
  const OleString text = toOleString(utf8);
  // The explicit length keeps any zero units inside the text.
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::string atLine(std::size_t line) {
  return "replay line " + std::to_string(line);
}

}  // namespace

Replay* Replay::broken(std::string why, std::FILE* report) {
  // Strict mode with no calls; broken_ makes answer() refuse every call with this message.
  auto* replay = new Replay({}, Mode::Strict, report);
  replay->broken_ = std::move(why);
  replay->report(replay->broken_);
  std::fprintf(stderr, "%s\n", replay->broken_.c_str());
  return replay;
}

Replay* Replay::active() {
  // A function-local static is initialised once, on the first call, so the settings are read once
  // for the process.
  static Replay* const replay = []() -> Replay* {
    const ReplaySettings settings = replaySettings();
    if (settings.recording.empty()) return nullptr;
    // The report exists from the start, so that an empty one says the
    // program made exactly the recorded calls; it is appended to, not
    // emptied, because programs replaying in turn share it.
    std::FILE* report = nullptr;
    // An empty report setting means no report. A report that cannot be opened makes the replay
    // broken, and that reason goes only to stderr because there is no file to write it to.
    if (!settings.report.empty()) {
      std::string refusal;
      report =
          automation::openPrivateFile(settings.report, automation::PrivateFileUse::Append, refusal);
      if (report == nullptr) {
        return broken("replay: cannot write the report \"" + settings.report + "\": " + refusal,
                      nullptr);
      }
    }
    const std::string& mode = settings.mode;
    // An empty mode means strict; any other word but strict or key breaks the replay.
    if (!mode.empty() && mode != "strict" && mode != "key") {
      return broken("replay: " + settings.modeOrigin + " is " + quoted(mode) +
                        ", which is neither strict nor key",
                    report);
    }
    try {
      return new Replay(readRecording(settings.recording),
                        mode == "key" ? Mode::ByKey : Mode::Strict, report);
    } catch (const ParseError& error) {
      // The parse fault, which already names the path and line, becomes the message for every
      // call.
      return broken("replay: " + error.what, report);
    }
  }();
  return replay;
}

Replay::Replay(std::vector<RecordedCall> calls, Mode mode, std::FILE* report)
    : calls_(std::move(calls)), mode_(mode), report_(report), steps_(calls_.size(), Step::Pending) {
  // Calls with the same text share one entry, with indices in recorded order, so every entry holds
  // at least one index.
  for (std::size_t i = 0; i < calls_.size(); ++i) byKey_[calls_[i].call].answers.push_back(i);
}

HRESULT Replay::answer(OleStringView member, DISPPARAMS& params, VARIANT* result,
                       EXCEPINFO* exception) {
  const std::string actual = describeCall(member, params);
  const std::scoped_lock lock(mutex_);
  // A call after finish() means the program connected again, so resume() takes back the not-made
  // lines.
  if (finished_) resume();
  if (!broken_.empty()) return refuse(broken_, exception);
  return mode_ == Mode::ByKey ? answerByKey(actual, params, result, exception)
                              : answerInOrder(actual, params, result, exception);
}

HRESULT Replay::answerByKey(const std::string& actual, DISPPARAMS& params, VARIANT* result,
                            EXCEPINFO* exception) {
  const auto found = byKey_.find(actual);
  if (found == byKey_.end()) {
    return refuse("replay: the call " + actual + " was not recorded", exception);
  }
  Answers& answers = found->second;
  // Once next reaches the last index it stays there: with answers {4, 9}, successive calls get 4,
  // 9, 9, 9.
  const std::size_t index = answers.answers[answers.next];
  if (answers.next + 1 < answers.answers.size()) ++answers.next;
  return give(index, params, result, exception);
}

// The expected step, or the nearest of the next kLookAhead that matches: the
// steps before it were not made. Otherwise the call is one too many (or
// differs) and is refused; the step stays expected.
HRESULT Replay::answerInOrder(const std::string& actual, DISPPARAMS& params, VARIANT* result,
                              EXCEPINFO* exception) {
  if (next_ == calls_.size()) {
    const std::size_t last = calls_.empty() ? 1 : calls_.back().line;
    return refuse(
        "replay: expected no more calls after line " + std::to_string(last) + ", got " + actual,
        exception);
  }
  // The window is the expected step plus up to kLookAhead steps after it, cut off at the end. With
  // next_ at 3 and kLookAhead at least 2: steps 3 and 4 differ and step 5 matches, so 3 and 4 are
  // reported not made, 5 is answered, and next_ ends at 6.
  const std::size_t end = std::min(calls_.size(), next_ + 1 + kLookAhead);
  for (std::size_t step = next_; step < end; ++step) {
    if (calls_[step].call != actual) continue;
    while (next_ < step) reportNotMade(next_++);
    return give(next_++, params, result, exception);
  }
  // When nothing in the window matches, next_ stays where it is, so the next call is checked
  // against the same step.
  return refuse(atLine(calls_[next_].line) + ": expected " + calls_[next_].call + ", got " + actual,
                exception);
}

HRESULT Replay::give(std::size_t index, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception) {
  const RecordedCall& call = calls_[index];
  // The step counts as made whatever outcome the recording shows.
  steps_[index] = Step::Made;
  if (FAILED(call.outcome)) {
    // The exception record is filled only when the recording had a source or a description;
    // whichever is missing becomes an empty text.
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
  // Recorded values go in order to the non-null by-reference VARIANT arguments; extra recorded
  // values are dropped, and extra arguments keep what they held.
  for (UINT i = params.cArgs; i > 0 && next < call.byReference.size(); --i) {
    VARIANTARG& argument = params.rgvarg[i - 1];
    if (V_VT(&argument) != (VT_BYREF | VT_VARIANT) || V_VARIANTREF(&argument) == nullptr) continue;
    VARIANT replacement;
    // Copying before clearing leaves the argument unchanged when the copy fails.
    const HRESULT copied = call.byReference[next++].copyTo(&replacement);
    if (FAILED(copied)) return copied;
    VariantClear(V_VARIANTREF(&argument));
    *V_VARIANTREF(&argument) = replacement;
  }
  // With no result pointer or no recorded result, the recorded success code is returned.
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

void Replay::reportNotMade(std::size_t index) {
  // Marking the step NotMade rather than leaving it Pending keeps finish() from reporting it a
  // second time.
  steps_[index] = Step::NotMade;
  report(atLine(calls_[index].line) + " was not made: " + calls_[index].call);
}

void Replay::finish() {
  const std::scoped_lock lock(mutex_);
  if (finished_) return;
  finished_ = true;
  reportedBeforeFinish_ = 0;
  // The report's size before the not-made lines are added; it stays 0 when there is no report or
  // seeking fails.
  if (report_ && std::fseek(report_.get(), 0, SEEK_END) == 0) {
    reportedBeforeFinish_ = std::ftell(report_.get());
  }
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    // Only Pending steps are reported here; those skipped by answerInOrder were reported when they
    // were skipped.
    if (steps_[i] == Step::Pending)
      report(atLine(calls_[i].line) + " was not made: " + calls_[i].call);
  }
}

void Replay::resume() {
  finished_ = false;
  // Cutting the report back to the size noted in finish() removes just the lines it appended.
  if (report_ && reportedBeforeFinish_ >= 0) {
    automation::truncatePrivateFile(report_.get(),
                                    static_cast<std::uintmax_t>(reportedBeforeFinish_));
  }
}

void Replay::report(const std::string& line) {
  if (!report_) return;
  std::fwrite(line.data(), 1, line.size(), report_.get());
  std::fputc('\n', report_.get());
  // Flushing after each line puts it in the file even if the process ends without closing the
  // report.
  std::fflush(report_.get());
}

}  // namespace vardelon::simulator
