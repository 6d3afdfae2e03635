// Fuzz target: any bytes as the text of a parameter set read from a file on disk and from a
// packer entry (followed by another entry, so that a read past the entry shows), plain and
// with the program's scrambling key.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "FuzzParameters.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/PackerWriter.h"

namespace {

// One file for the set and one for the packer, made once per process, rewritten per input and
// removed when the process ends.
struct TempFile {
  std::string path;
  explicit TempFile(const char* suffix) : path(std::string("/tmp/fuzz_parameter_sources-XXXXXX") + suffix) {
    const int fd = mkstemps(path.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
    if (fd < 0) __builtin_trap();
    close(fd);
  }
  ~TempFile() { unlink(path.c_str()); }
};

const std::string& TextPath() {
  static const TempFile file(".params");
  return file.path;
}

const std::string& PackerPath() {
  static const TempFile file(".pak");
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  const Bytes text(data, data + size);
  if (!WriteFileBytes(TextPath(), text)) __builtin_trap();
  Bytes packer;
  AppendPackerCount(packer, 2);
  AppendPackerEntry(packer, "app.params", text);
  AppendPackerEntry(packer, "next", Bytes(300, '['));
  if (!WriteFileBytes(PackerPath(), packer)) __builtin_trap();

  const std::u16string textPath = UtilsUtf8ToUtf16(TextPath());
  const std::u16string packerPath = UtilsUtf8ToUtf16(PackerPath());
  for (u32 key : {0u, UTILS_PARAM_KEY}) {
    CUtilsParametersFile file(textPath.c_str(), key);
    if (file.GetTextSize() > size) __builtin_trap();
    fuzz::QueryAll(file);

    ResPacker pak{};
    if (OpenResPacker(&pak, packerPath.c_str(), 0) < 0) __builtin_trap();
    CUtilsParametersPacker entry(u"app.params", OpenResPackerEntry, &pak, key);
    if (entry.GetTextSize() > size) __builtin_trap();
    fuzz::QueryAll(entry);
    CloseResPacker(&pak);
  }
  return 0;
}
