/*
 * Parses a recording file into RecordedCall records for the replay. readRecording checks the
 * header line, skips blank and comment lines, and hands every other line to readRecordedCall. That
 * function splits the line into step, thread, the call text that readCall keeps verbatim, and the
 * outcome that readOutcome reads. Values in an outcome go through readRecordedValue, which handles
 * empty, null and {}-vectors itself and passes texts, matrices and scalars to the language's
 * readValue. Every fault is a ParseError, which gains the path and line number on its way out of
 * readRecording.
 */
#include "replay/recording_file.h"

#include <cstring>
#include <fstream>

#include "language/element_types.h"
#include "language/value_syntax.h"
#include "platform/holders.h"
#include "value_text/recording_header.h"

namespace vardelon::simulator {
namespace {

// The vector's element type named by `prefix`: one of the six, or text or
// variant.
VARTYPE vectorElementType(std::string_view prefix) {
  // text and variant are checked first; any other prefix must name an element type.
  if (prefix == "text") return VT_BSTR;
  if (prefix == "variant") return VT_VARIANT;
  const ElementType* type = findElementType(prefix);
  if (type == nullptr) throw ParseError{"unknown vector type " + quoted(prefix)};
  return type->type;
}

// One element of a vector of `type`, read into a Value of that type.
Value readElement(LineReader& line, std::string_view prefix, VARTYPE type) {
  // A variant element takes the full recorded syntax, so it can itself be empty, null, a vector or
  // a typed scalar.
  if (type == VT_VARIANT) return readRecordedValue(line);
  if (type == VT_BSTR) {
    if (line.peek() != '"') throw ParseError{"expected a text in a vector of text"};
    return readValue(line);
  }
  // Not null here, because vectorElementType has already found this prefix.
  const ElementType& element = *findElementType(prefix);
  alignas(double) std::byte data[sizeof(double)];
  // The token stops at ',' or '}', where the vector goes on. The bytes go into a double-aligned
  // 8-byte buffer and are then copied to the start of the value union, where each scalar lives.
  element.read(element, line.token(",}"), data);
  VARIANT variant{};
  V_VT(&variant) = type;
  std::memcpy(&V_R8(&variant), data, element.size);
  return Value::adopt(variant);
}

// prefix:{x, y, ...} after the prefix and its ':'.
Value readVector(LineReader& line, std::string_view prefix) {
  const VARTYPE type = vectorElementType(prefix);
  line.expect('{', "in the vector");
  std::vector<Value> elements;
  // '{}' gives a vector of zero elements.
  if (!line.accept('}')) {
    do {
      elements.push_back(readElement(line, prefix, type));
    } while (line.accept(','));
    line.expect('}', "in the vector");
  }
  SAFEARRAYBOUND bound{static_cast<ULONG>(elements.size()), 0};
  // One dimension with lower bound 0, so element k sits at index k.
  unique_safearray array(SafeArrayCreate(type, 1, &bound));
  if (!array) throw ParseError{"no memory for a vector of " + std::to_string(elements.size())};
  for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i) {
    const VARIANT& element = elements[i].get();
    // SafeArrayPutElement copies: a VARIANT whole, a text's characters, a number's bytes.
    const void* source = type == VT_VARIANT ? static_cast<const void*>(&element)
                         : type == VT_BSTR  ? static_cast<const void*>(V_BSTR(&element))
                                            : static_cast<const void*>(&V_R8(&element));
    // Text passes the BSTR itself and not its address; numbers pass the address of their value.
    // elements keeps owning its Values, and the array holds copies.
    if (FAILED(SafeArrayPutElement(array.get(), &i, const_cast<void*>(source)))) {
      throw ParseError{"no memory for a vector element"};
    }
  }
  VARIANT variant{};
  V_VT(&variant) = VT_ARRAY | type;
  V_ARRAY(&variant) = array.release();
  return Value::adopt(variant);
}

HRESULT readCode(std::string_view token) {
  unsigned long code = 0;
  std::size_t used = 0;
  try {
    // Base 16 accepts an optional 0x prefix, so "0x80020009" reads in full, with used 10, the
    // token's size.
    code = std::stoul(std::string(token), &used, 16);
  } catch (const std::exception&) {
    used = 0;
  }
  // A partial read such as "0x8002zz" (6 of 8 characters used) or a value beyond 32 bits is
  // rejected, and an exception from stoul counts as nothing read.
  if (used == 0 || used != token.size() || code > 0xFFFFFFFFUL) {
    throw ParseError{"expected a failure code such as 0x80020009, found " + quoted(token)};
  }
  // 0x80020009 becomes a negative HRESULT, which FAILED recognises.
  return static_cast<HRESULT>(code);
}

std::string readText(LineReader& line) {
  if (line.peek() != '"') throw ParseError{"expected a text in double quotes"};
  const Value text = readValue(line);
  // The length from SysStringLen keeps zero units inside the text.
  return toUtf8(OleStringView(V_BSTR(&text.get()), SysStringLen(V_BSTR(&text.get()))));
}

// "Member (arguments)": up to the ')' that is outside every text.
std::string readCall(LineReader& line) {
  const std::string_view member = line.word();
  line.skipBlanks();
  const std::string_view rest = line.rest();
  if (member.empty() || rest.empty() || rest[0] != '(') {
    throw ParseError{"expected a member and its arguments in parentheses"};
  }
  bool inText = false;
  // Inside a text, a backslash skips the next character, so an escaped quote does not end the
  // text; a ')' inside a text does not end the call.
  for (std::size_t at = 1; at < rest.size(); ++at) {
    if (inText && rest[at] == '\\') {
      ++at;
    } else if (rest[at] == '"') {
      inText = !inText;
    } else if (!inText && rest[at] == ')') {
      line.skip(at + 1);
      // The arguments are kept exactly as written, in the "Member (...)" form that describeCall
      // builds, so the two are compared as plain strings.
      return std::string(member) + ' ' + std::string(rest.substr(0, at + 1));
    }
  }
  throw ParseError{"the arguments have no closing ')'"};
}

void readOutcome(LineReader& line, RecordedCall& call) {
  const std::string_view outcome = line.word();
  if (outcome == "ok") {
    // A result is present unless the line ends or goes straight on to the by-reference values.
    if (!line.atEnd() && line.peek() != '&') call.result = readRecordedValue(line);
    while (line.accept('&')) call.byReference.push_back(readRecordedValue(line));
  } else if (outcome == "failed") {
    call.outcome = readCode(line.word());
    // source and description come together and in that order, or not at all.
    if (!line.atEnd()) {
      if (line.word() != "source") throw ParseError{"expected source \"...\""};
      call.source = readText(line);
      if (line.word() != "description") throw ParseError{"expected description \"...\""};
      call.description = readText(line);
    }
  } else {
    throw ParseError{"expected ok or failed, found " + quoted(outcome)};
  }
  // Anything left on the line after either outcome is a fault.
  if (!line.atEnd()) throw ParseError{"unexpected " + quoted(line.rest()) + " at the end"};
}

}  // namespace

Value readRecordedValue(LineReader& line) {
  line.skipBlanks();
  const std::string_view rest = line.rest();
  for (const std::string_view word : {std::string_view("empty"), std::string_view("null")}) {
    // Each word counts only when followed by the end of the line, a blank, ',' or '}', so a longer
    // word that starts with it is not taken.
    if (rest.substr(0, word.size()) == word &&
        (rest.size() == word.size() || std::strchr(" \t,}", rest[word.size()]) != nullptr)) {
      line.skip(word.size());
      VARIANT variant{};
      V_VT(&variant) = word == "null" ? VT_NULL : VT_EMPTY;
      return Value::adopt(variant);
    }
  }
  const std::size_t colon = rest.find_first_of(":[\" \t,]}");
  // A prefix followed directly by '{', as in int:{1, 2}, is a vector; the cursor moves past the
  // ':' so readVector sees the '{'.
  if (colon != std::string_view::npos && rest[colon] == ':' && colon + 1 < rest.size() &&
      rest[colon + 1] == '{') {
    line.skip(colon + 1);
    return readVector(line, rest.substr(0, colon));
  }
  const bool matrix =
      colon != std::string_view::npos && (rest[colon] == '[' || rest.substr(colon, 2) == ":[");
  // An empty rest also goes to readValue, which throws because it expects a value.
  if (rest.empty() || rest[0] == '"' || matrix) {
    return readValue(line);
  }
  // A scalar ends at a blank or where the vector around it goes on.
  LineReader scalar(line.token(",}"));
  // The scalar gets a reader of its own, so readValue sees only the token and not the vector's ','
  // or '}' after it.
  return readValue(scalar);
}

RecordedCall readRecordedCall(std::string_view text) {
  LineReader line(text);
  RecordedCall call;
  // For "2 thread 1 Version () -> ok ...", the step 2 and, two words on, the thread 1 are read and
  // dropped.
  line.word();  // the step
  if (line.word() != "thread") throw ParseError{"expected: <step> thread <thread> <member> (...)"};
  line.word();
  call.call = readCall(line);
  if (line.word() != "->") throw ParseError{"expected -> after the arguments"};
  readOutcome(line, call);
  return call;
}

std::vector<RecordedCall> readRecording(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ParseError{"cannot read the recording " + quoted(path)};
  std::string text;
  std::vector<RecordedCall> calls;
  for (std::size_t number = 1; std::getline(file, text); ++number) {
    // Dropping a trailing '\r' makes files with CRLF line ends read the same as others.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (number == 1) {
      if (text != value_text::kRecordingHeader) {
        throw ParseError{quoted(path) + " is not a recording: its first line is not \"" +
                         value_text::kRecordingHeader + "\""};
      }
      continue;
    }
    if (LineReader(text).atEndOrComment()) continue;
    try {
      calls.push_back(readRecordedCall(text));
      // The file line is kept so that messages about the step can name it.
      calls.back().line = number;
    } catch (ParseError& error) {
      error.what = quoted(path) + " line " + std::to_string(number) + ": " + error.what;
      // The error was caught by reference, so the rethrown object carries the path and line.
      throw;
    }
  }
  return calls;
}

}  // namespace vardelon::simulator
