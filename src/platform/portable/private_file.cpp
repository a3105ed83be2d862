// POSIX: O_NOFOLLOW for the link, O_EXCL for the new file, fstat on the
// descriptor for what an existing name turned out to be.
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace automation {
namespace {

// Not blocking: an existing FIFO is refused rather than waited on.
constexpr int kWriting = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

std::FILE* refuse(int descriptor, std::string& refusal, std::string why) {
  if (descriptor >= 0) close(descriptor);
  refusal = std::move(why);
  return nullptr;
}

// Why an existing file that `descriptor` opened is not to be written; empty
// when it may be.
std::string unsafeExisting(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  if (status.st_uid != geteuid()) return "it belongs to another user";
  if (status.st_nlink != 1) return "it has more than one link";
  return "";
}

std::string openFailure(int error) {
  if (error == ELOOP) return "it is a symbolic link";
  if (error == ENXIO) return "it is not a regular file";  // a FIFO nobody reads, a socket
  return std::strerror(error);
}

}  // namespace

std::FILE* openPrivateFile(const std::string& path, PrivateFileUse use, std::string& refusal) {
  const int flags = kWriting | (use == PrivateFileUse::Append ? O_APPEND : 0);
  // The name may appear or disappear between the two opens: once more then.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int descriptor = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (descriptor >= 0) {
      if (fchmod(descriptor, 0600) != 0) return refuse(descriptor, refusal, std::strerror(errno));
    } else if (errno != EEXIST) {
      return refuse(-1, refusal, openFailure(errno));
    } else {
      descriptor = open(path.c_str(), flags);
      if (descriptor < 0 && errno == ENOENT) continue;
      if (descriptor < 0) return refuse(-1, refusal, openFailure(errno));
      if (std::string why = unsafeExisting(descriptor); !why.empty()) {
        return refuse(descriptor, refusal, std::move(why));
      }
      if (use == PrivateFileUse::Empty && ftruncate(descriptor, 0) != 0) {
        return refuse(descriptor, refusal, std::strerror(errno));
      }
    }
    const int status = fcntl(descriptor, F_GETFL);
    if (status == -1 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
      return refuse(descriptor, refusal, std::strerror(errno));
    }
    std::FILE* file = fdopen(descriptor, use == PrivateFileUse::Append ? "a" : "w");
    if (file == nullptr) return refuse(descriptor, refusal, std::strerror(errno));
    return file;
  }
  return refuse(-1, refusal, "it keeps appearing and disappearing");
}

bool truncatePrivateFile(std::FILE* file, std::uintmax_t size) {
  return std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

}  // namespace automation
