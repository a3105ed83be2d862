#include "value_text/formatted_text.h"

#include <cstdio>

namespace vardelon {

void appendFormatted(std::string& out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  appendFormattedList(out, format, arguments);
  va_end(arguments);
}

// Most lines fit the buffer on the stack; a longer one is formatted again
// into the string, at its length.
void appendFormattedList(std::string& out, const char* format, va_list arguments) {
  va_list again;
  va_copy(again, arguments);
  char shortText[256];
  const int length = std::vsnprintf(shortText, sizeof shortText, format, arguments);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof shortText) {
    out.append(shortText, length);
  } else if (length >= 0) {
    const std::size_t start = out.size();
    out.resize(start + length + 1);
    std::vsnprintf(out.data() + start, length + 1, format, again);
    out.resize(start + length);
  }
  va_end(again);
}

}  // namespace vardelon
