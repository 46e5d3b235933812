/*
 * Writes a file through a C stream and turns failures to create, write or explicitly close it into
 * exceptions. writeAll shows the expected order: construct, write, close.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace veldir {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  std::error_code error;
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  if (error) fail(error.value());
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) fail(errno);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno);
}

void OutputFile::close() {
  // Buffered bytes may reach the file only in fclose, so its result counts. file_ is cleared first
  // so that the destructor does not close the stream again after a failure.
  std::FILE* file = std::exchange(file_, nullptr);
  if (file != nullptr && std::fclose(file) != 0) fail(errno);
}

void OutputFile::writeAll(std::string path, std::string_view bytes) {
  OutputFile file(std::move(path));
  file.write(bytes);
  file.close();
}

void OutputFile::fail(int error) const {
  throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(error));
}

}  // namespace veldir
