// printf into a std::string. The library builds its lines this way rather
// than with C++ streams, which would link their locale machinery into it.
#pragma once

#include <cstdarg>
#include <string>

namespace vardelon {

// Appends to `out` what printf would write, however long.
void appendFormatted(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void appendFormattedList(std::string& out, const char* format, va_list arguments);

}  // namespace vardelon
