/*
 * Resolves a path with realpath, then walks from the real path up to the root, testing each step;
 * the first step another user could change refuses the whole path. Distinct report lines reach
 * standard error once each.
 */
#include "trusted_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

namespace automation {

namespace {

// Why another user could change what `step` is, or empty.
std::string exposure(const std::filesystem::path& step) {
  struct stat status {};
  // lstat examines each step itself; realpath has already followed every link.
  if (lstat(step.c_str(), &status) != 0) return "cannot be examined";
  if (status.st_uid != 0 && status.st_uid != geteuid()) return "belongs to another user";
  const bool stickyFolder = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !stickyFolder) {
    return "is writable by other users";
  }
  return {};
}

}  // namespace

PathCheck checkPath(const std::filesystem::path& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (resolved == nullptr) return {};
  const std::filesystem::path real(resolved.get());
  for (std::filesystem::path step = real;; step = step.parent_path()) {
    const std::string why = exposure(step);
    if (!why.empty()) {
      return {{}, step == real ? why : why + " (through " + step.string() + ")"};
    }
    // The root is its own parent, which ends the walk.
    if (step == step.parent_path()) return {real, {}};
  }
}

void reportOnce(const std::string& line) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::scoped_lock lock(mutex);
  // A line already reported returns here; the lock keeps the check and the write together across
  // threads.
  if (!reported.insert(line).second) return;
  const std::string text = line + '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace automation
