// Files written for the user alone: the library's recording and trace, the
// simulator's replay report. A user may name one in a folder that others can
// write to, so the file is opened so that no other user can read it, plant
// it beforehand or redirect it elsewhere:
//
//   - a new file is created exclusively, without following a link, readable
//     and writable by its owner alone, whatever the umask;
//   - an existing one is written only if it is a regular file that the user
//     owns, with one link, reached without following a link.
//
// What is checked is the file itself, not the folders on its path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace automation {

enum class PrivateFileUse {
  Empty,   // written from the start: an existing file is emptied
  Append,  // written at the end
};

// `path` (UTF-8) opened for writing, or null with the reason in `refusal`
// ("it is a symbolic link", "it belongs to another user", ...).
std::FILE* openPrivateFile(const std::string& path, PrivateFileUse use, std::string& refusal);

// Cuts `file` to `size` bytes through its own descriptor; false on failure.
bool truncatePrivateFile(std::FILE* file, std::uintmax_t size);

}  // namespace automation
