// Files for the user alone: what is created, what an existing name may be,
// and what is refused, with the reason, leaving what the name points at as
// it was. A second user's files are in the Java suite (PrivateFilesTest).
#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using automation::openPrivateFile;
using automation::PrivateFileUse;

// Each test gets a fresh folder from mkdtemp, removed with everything in it afterwards.
class PrivateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six X's in place, so the name must be a writable array.
    char name[] = "/tmp/private-file-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  static void put(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Opens, writes `text` and closes; the refusal, empty when it was written.
  static std::string write(const std::string& file, PrivateFileUse use, const char* text) {
    std::string refusal;
    std::FILE* opened = openPrivateFile(file, use, refusal);
    // A failure with an empty refusal gets its own text, because an empty string here means the
    // write succeeded.
    if (opened == nullptr) return refusal.empty() ? "refused without a reason" : refusal;
    std::fputs(text, opened);
    std::fclose(opened);
    return "";
  }

  fs::path folder_;
};

TEST_F(PrivateFile, ANewFileIsTheOwnersAloneWhateverTheUmask) {
  // A mask of 0277 even takes away the owner's write bit. The file still comes out 0600, so the
  // mode does not depend on the umask.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    // umask returns the old mask, restored straight after so that later tests run with it.
    const mode_t before = umask(mask);
    const std::string file = path("new");
    EXPECT_EQ(write(file, PrivateFileUse::Append, "x"), "") << "umask " << mask;
    umask(before);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // Only the permission bits are compared, since st_mode also carries the file type.
    EXPECT_EQ(status.st_mode & 07777, 0600U) << "umask " << mask;
    EXPECT_EQ(read(file), "x");
    fs::remove(file);
  }
}

TEST_F(PrivateFile, AnExistingOwnFileIsEmptiedOrAppendedTo) {
  const std::string file = path("own");
  put(file, "before\n");
  EXPECT_EQ(write(file, PrivateFileUse::Append, "after\n"), "");
  EXPECT_EQ(read(file), "before\nafter\n");
  // Empty cuts the file to nothing before the write, so only the new text remains.
  EXPECT_EQ(write(file, PrivateFileUse::Empty, "alone\n"), "");
  EXPECT_EQ(read(file), "alone\n");
}

TEST_F(PrivateFile, RefusesWhatIsNotAnOwnRegularFileWithOneLink) {
  const std::string target = path("target");
  struct Case {
    int line;
    const char* name;
    std::function<void(const std::string&)> make;
    std::string refusal;
  };
  // Each row builds something non-private at its name. The folder row expects the system's own
  // error text rather than a message of the code's.
  const Case cases[] = {
      {__LINE__, "link", [&](const std::string& at) { fs::create_symlink(target, at); },
       "it is a symbolic link"},
      {__LINE__, "dangling", [&](const std::string& at) { fs::create_symlink(path("none"), at); },
       "it is a symbolic link"},
      {__LINE__, "fifo", [](const std::string& at) { mkfifo(at.c_str(), 0600); },
       "it is not a regular file"},
      {__LINE__, "hard", [&](const std::string& at) { fs::create_hard_link(target, at); },
       "it has more than one link"},
      {__LINE__, "folder", [](const std::string& at) { fs::create_directory(at); },
       "Is a directory"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    // The target is rewritten every row, so each case checks that the refused write left its
    // contents alone.
    put(target, "kept");
    const std::string at = path(row.name);
    row.make(at);
    // Empty and Append must be refused alike, with the same reason.
    for (const PrivateFileUse use : {PrivateFileUse::Empty, PrivateFileUse::Append}) {
      EXPECT_EQ(write(at, use, "written"), row.refusal);
    }
    EXPECT_EQ(read(target), "kept");
    // The dangling link's target must not have been created by following the link.
    EXPECT_FALSE(fs::exists(path("none")));
  }
}

TEST_F(PrivateFile, RefusesAFileOfAnotherOwner) {
  // Handing a file to another owner needs root, so otherwise the test is skipped.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  const std::string file = path("theirs");
  put(file, "kept");
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  // Mode 0666, so the refusal comes from the owner check and not from missing write permission.
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  EXPECT_EQ(write(file, PrivateFileUse::Append, "written"), "it belongs to another user");
  EXPECT_EQ(read(file), "kept");
}

TEST_F(PrivateFile, IsCutThroughItsDescriptor) {
  const std::string file = path("cut");
  std::string refusal;
  std::FILE* opened = openPrivateFile(file, PrivateFileUse::Append, refusal);
  ASSERT_NE(opened, nullptr) << refusal;
  // The text may still sit in the stdio buffer when the truncation happens.
  std::fputs("kept\ndropped\n", opened);
  // Renamed away: the descriptor still reaches the file, the name does not.
  ASSERT_EQ(std::rename(file.c_str(), path("moved").c_str()), 0);
  // Cutting to 5 bytes keeps "kept\n". The later "more\n" must land straight after it, so any
  // buffered text has to be flushed before the cut, and writing resumes at the new end.
  EXPECT_TRUE(automation::truncatePrivateFile(opened, 5));
  std::fputs("more\n", opened);
  std::fclose(opened);
  EXPECT_EQ(read(path("moved")), "kept\nmore\n");
  // The old name stays gone, because the truncation went through the descriptor and did not reopen
  // the file by name.
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
