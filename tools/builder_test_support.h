#pragma once

// Helpers for the board builder's tests: bytes read back by offset, files, a scratch folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace veldir::testing {

inline unsigned byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset));
}

/// A signed 16-bit little-endian number.
inline int int16At(std::string_view bytes, std::size_t offset) {
  const unsigned value = byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8;
  return value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

/// A signed 32-bit little-endian number.
inline std::int32_t int32At(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= std::uint32_t{byteAt(bytes, offset + i)} << (8 * i);
  return static_cast<std::int32_t>(value);
}

/// The text of a length byte at offset and that many characters.
inline std::string textAt(std::string_view bytes, std::size_t offset) {
  return std::string(bytes.substr(offset + 1, byteAt(bytes, offset)));
}

/// How many bytes of [begin, end) are not 0.
inline std::size_t nonZeroBytes(std::string_view bytes, std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  for (std::size_t i = begin; i < end; ++i)
    count += bytes.at(i) != '\0';
  return count;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) return "<missing>";
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

/// A fresh folder under the temporary directory, deleted with everything in it at the end.
class ScratchFolder {
 public:
  /// Makes a folder of a random name that is not there yet (creating it is the test, as
  /// mkdtemp does it, so two tests never share one); the path stays empty when none can be made.
  ScratchFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path folder = base / ("veldir-board-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(folder, error)) path_ = folder.string();
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace veldir::testing
