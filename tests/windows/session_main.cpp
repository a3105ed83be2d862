// Runs the recorded session (session.h) through the VardelonLink library at
// the path given: built for Windows, where the library is VardelonLink.dll,
// and for Linux, where it is libVardelonLink.so.
//
// usage: library_session LIBRARY MODEL_PATH
//   MODEL_PATH is what the session passes to open, as given, in ASCII.
#include <cstdio>
#include <string>
#include <string_view>

#include "fake_jni_env.h"
#include "session.h"
#include "vardelon_link_module.h"

int main(int argc, char** argv) {
  using namespace vardelon::wine;
  if (argc != 3) {
    std::fprintf(stderr, "usage: library_session LIBRARY MODEL_PATH\n");
    return 2;
  }
  const std::string_view given = argv[2];
  std::u16string modelPath;
  for (const char byte : given) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      std::fprintf(stderr, "library_session: the model's path must be ASCII: %s\n", argv[2]);
      return 2;
    }
    modelPath += static_cast<char16_t>(byte);
  }
  FakeJniEnv fake;
  VardelonLinkModule link;
  if (!loadVardelonLink(argv[1], link)) return 1;
  runSession(fake, link, modelPath);
  return 0;
}
