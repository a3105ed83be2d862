// Reading registry entries written in the Windows registry's text format
// (.reg files, as regedit exports and imports them). Only string values are
// kept, the default one (@="...") and named ones ("Name"="..."); the layer
// needs nothing else.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace automation {

struct RegistryValue {
  std::string text;
  std::filesystem::path folder;  // of the .reg file that wrote the value, made absolute
};

// A key's values by name in lower case, as names compare without regard to
// case; the default value's name is empty.
using RegistryKey = std::map<std::string, RegistryValue>;

// Keys by path, normalised with `normalisedKeyPath`; ordered, so that a
// key's subkeys follow it.
using RegistryValues = std::map<std::string, RegistryKey>;

// Key paths compare without regard to case, and the per-machine and per-user
// class keys are the same as HKEY_CLASSES_ROOT.
std::string normalisedKeyPath(std::string_view path);

// Value names compare without regard to case too.
std::string normalisedValueName(std::string_view name);

// Applies the file to `values` as regedit would import it: later values
// replace earlier ones, [-key] deletes a key with its subkeys, and @=- or
// "Name"=- deletes a value. Values of other types (dword:, hex:) are
// skipped. A file without a regedit header is ignored; malformed lines are
// skipped.
void readRegFile(const std::filesystem::path& file, RegistryValues& values);

}  // namespace automation
