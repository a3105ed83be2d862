// Writes an automation value in the text form the simulator's language reads
// (simulator/language/value_syntax.h), extended by what a recording also holds:
//
//   int:42  byte:-7  short:300  float:0.5  double:1e-3  boolean:true
//   "text \u00e9"                       VT_BSTR; every unit outside printable
//                                       ASCII as \uXXXX, so a line stays one line
//   int:[[1, 2], [3, 4]]  double:[]     a matrix: dimension 1 counts the rows
//   int:{1, 2, 3}  text:{"a", "b"}      a one-dimensional vector
//   variant:{int:1, "x", empty}         a vector of values, each with its type
//   empty  null                         VT_EMPTY, VT_NULL
//   unsupported:0x000d                  any other type, by its number
//
// Scalars always carry their type, so that reading the text gives back the
// same type; doubles are written in the shortest form that reads back exactly.
#pragma once

#include <cstddef>
#include <string>

#include "platform/automation.h"

namespace vardelon::value_text {

// Appends `value` to `out`; a VT_BYREF|VT_VARIANT is written as the value it
// designates.
void appendValue(std::string& out, const VARIANT& value);

// Appends `length` units of `text` in double quotes, escaped as above (the
// quote, the backslash, line feed, carriage return and tab by a backslash;
// every other unit outside printable ASCII as \u and four lower-case digits).
void appendQuotedText(std::string& out, const OLECHAR* text, std::size_t length);

}  // namespace vardelon::value_text
