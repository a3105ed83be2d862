// The files that the layer acts on for whoever runs it: registrations, and
// the in-process servers they name, which it loads into the process. Another
// local user who can change one of them, or rename or replace anything on the
// way to it, could have this process run their code. So a path qualifies
// only when its real path, and every folder above it, belongs to root or to
// this process's user, and none lets anyone else write to it, unless a folder
// is sticky (where others may add entries but not rename or delete this
// user's), the rules the jar's loader applies to its extraction folder.
#pragma once

#include <filesystem>
#include <string>

namespace automation {

struct PathCheck {
  // Every link followed, once: the path to open, empty when there is none.
  std::filesystem::path real;
  // Why the path does not qualify ("belongs to another user (through
  // /srv)"), or empty when it does; a path that does not exist has neither.
  std::string refusal;
};

PathCheck checkPath(const std::filesystem::path& path);

// Writes `line` and a line break to standard error, in one write, the first
// time in the process it is asked to: registrations are read on every lookup.
void reportOnce(const std::string& line);

}  // namespace automation
