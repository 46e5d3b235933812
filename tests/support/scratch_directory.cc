#include "support/scratch_directory.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace veldir {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = "/tmp/veldir-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::writeFile(std::string_view name, std::string_view bytes) const {
  std::FILE* out = std::fopen(path(name).c_str(), "wb");
  const bool written =
      out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    throw std::runtime_error("cannot write " + path(name));
  }
}

std::string ScratchDirectory::readFile(std::string_view name) const {
  std::string bytes;
  std::FILE* in = std::fopen(path(name).c_str(), "rb");
  if (in == nullptr) return bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    bytes.append(chunk, n);
  std::fclose(in);
  return bytes;
}

void ScratchDirectory::makeDirectory(std::string_view name) const {
  std::filesystem::create_directory(path(name));
}

}  // namespace veldir
