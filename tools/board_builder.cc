/*
 * Turns a BoardSpec into byte strings held by path, lets the damage steps rework them in memory,
 * and only then touches the disk. buildBoardFiles fills a FileSet with the encoded files, applies
 * the damage in list order and takes the result out with finish. writeBoard builds before it
 * writes, so a BoardBuildError leaves the folder as it was.
 */
#include "board_builder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "output_file.h"

namespace veldir {
namespace {

std::string slashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

/// The board's files under construction, found by path.
class FileSet {
 public:
  BoardFile* find(const std::string& path) {
    auto it = std::find_if(files_.begin(), files_.end(),
                           [&](const BoardFile& f) { return f.path == path; });
    return it == files_.end() ? nullptr : &*it;
  }

  // Refuses a path already taken, so find has at most one match; apply keeps this true when it
  // renames.
  void add(std::string path, std::string bytes) {
    if (find(path) != nullptr) {
      throw BoardBuildError("two files of the board are both written as " + path, std::nullopt);
    }
    files_.push_back({std::move(path), std::move(bytes)});
  }

  void apply(const Damage& damage, std::size_t index);

  /// A path the board leaves missing, unless some file is written there after all.
  void markMissing(std::string path) { missing_.push_back(std::move(path)); }

  BoardFiles finish() && {
    // Must run before files_ is moved out. A path marked missing for one base may be written by
    // another, or refilled by a rename, and writeBoard deletes whatever stays on this list.
    std::erase_if(missing_, [&](const std::string& path) { return find(path) != nullptr; });
    std::sort(missing_.begin(), missing_.end());
    // Drops only equal neighbours, hence the sort first.
    missing_.erase(std::unique(missing_.begin(), missing_.end()), missing_.end());
    return {std::move(files_), std::move(missing_)};
  }

 private:
  BoardFile& target(const std::string& file, std::size_t index) {
    BoardFile* found = find(slashes(file));
    if (found == nullptr) {
      throw BoardBuildError("no file " + slashes(file) + " on this board", index);
    }
    return *found;
  }

  std::vector<BoardFile> files_;
  std::vector<std::string> missing_;
};

void FileSet::apply(const Damage& damage, std::size_t index) {
  if (const auto* patch = std::get_if<PatchDamage>(&damage)) {
    std::string& bytes = target(patch->file, index).bytes;
    const std::size_t end = static_cast<std::size_t>(patch->offset) + patch->bytes.size();
    // The copy needs the room to exist: two bytes at offset 590 of a 584-byte file make it 592
    // long, with six zeros before the patch.
    if (bytes.size() < end) bytes.resize(end, '\0');
    std::copy(patch->bytes.begin(), patch->bytes.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(patch->offset));
  } else if (const auto* truncate = std::get_if<TruncateDamage>(&damage)) {
    target(truncate->file, index).bytes.resize(static_cast<std::size_t>(truncate->size), '\0');
  } else if (const auto* append = std::get_if<AppendDamage>(&damage)) {
    target(append->file, index).bytes += append->bytes;
  } else if (const auto* remove = std::get_if<RemoveDamage>(&damage)) {
    // A copy, because erase_if moves the elements that a reference would point into.
    const std::string path = target(remove->file, index).path;
    std::erase_if(files_, [&](const BoardFile& f) { return f.path == path; });
    markMissing(path);
  } else if (const auto* rename = std::get_if<RenameDamage>(&damage)) {
    BoardFile moved = target(rename->file, index);
    const std::string to = slashes(rename->to);
    // Drops the file under its old path and one already at the new path, which the rename
    // replaces. Renaming a file to its own path works too: it is pushed back below, and finish
    // takes the path off the missing list.
    std::erase_if(files_, [&](const BoardFile& f) { return f.path == moved.path || f.path == to; });
    markMissing(moved.path);
    moved.path = to;
    files_.push_back(std::move(moved));
  }
}

}  // namespace

BoardFiles buildBoardFiles(const BoardSpec& board) {
  FileSet set;
  set.add("status.dat", encodeStatusFile(board));
  set.add(boardFilePath(board.dataPath, "uploads.dat"), encodeUploadsFile(board));
  set.add(boardFilePath(board.dataPath, "verbose.dat"), encodeVerboseFile(board));
  for (const BaseSpec& base : board.bases) {
    std::string path = boardFilePath(board.dataPath, base.fileName + ".dir");
    if (base.writeDirectory) {
      set.add(std::move(path), encodeDirectoryFile(base));
    } else {
      set.markMissing(std::move(path));
    }
  }
  for (std::size_t i = 0; i < board.damage.size(); ++i)
    set.apply(board.damage[i], i);
  return std::move(set).finish();
}

std::vector<std::string> writeBoard(const BoardSpec& board, const std::string& folder) {
  const BoardFiles built = buildBoardFiles(board);
  std::vector<std::string> written;
  for (const BoardFile& file : built.files) {
    written.push_back(folder + "/" + file.path);
    OutputFile::writeAll(written.back(), file.bytes);
  }
  for (const std::string& path : built.missing) {
    std::error_code ignored;
    // The error_code overload does not throw, so a failed deletion does not end the run.
    std::filesystem::remove(folder + "/" + path, ignored);
  }
  return written;
}

}  // namespace veldir
