#include "support/scratch_directory.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace veldir {

ScratchDirectory::ScratchDirectory() {
  // A folder of a random name that is not there yet: creating it is the test, as mkdtemp does
  // it, so two tests never share one (and it builds where there is no mkdtemp).
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // Six letters or digits, as mkdtemp's XXXXXX.
  constexpr std::string_view kCharacters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    std::string name = "veldir-test-";
    for (int i = 0; i < 6; ++i)
      name += kCharacters[static_cast<std::size_t>(random() % kCharacters.size())];
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error))
      path_ = (base / name).generic_string();
  }
  if (path_.empty()) throw std::runtime_error("no scratch folder can be made");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Folders a test made unreadable or unwritable are opened up again so they can go; a link is
  // passed over, so that nothing it leads to outside the folder is touched.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink(ignored)) continue;
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::writeFile(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path target = path(name);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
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

bool ScratchDirectory::exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ignored));
}

std::set<std::string> entryNamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace veldir
