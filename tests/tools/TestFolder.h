// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/Bytes.h"

class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "seekwell-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_root = pattern;
  }
  ~TestFolder() {
    std::error_code error;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, error);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  bool IsValid() const { return !m_root.empty(); }
  std::string Path(const std::string& name) const { return (std::filesystem::path(m_root) / name).string(); }
  std::u16string WidePath(const std::string& name) const { return UtilsUtf8ToUtf16(Path(name)); }
  // Writes bytes to name (folders are created) and returns its path.
  std::string Write(const std::string& name, const Bytes& data) const {
    const std::string path = Path(name);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    WriteFileBytes(path, data);
    return path;
  }

 private:
  std::string m_root;
};

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
