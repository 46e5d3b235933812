/*
 * Keeps the names end to end in one string and finds each by where it and the one before it end.
 */
#include "listing/list_contents.h"

namespace veldir {

void ListContents::add(std::int64_t number, std::string_view name, std::int32_t count) {
  names_.append(name);
  bases_.push_back({number, count, names_.size()});
  total_ += count;
}

ListContents::Base ListContents::operator[](std::size_t i) const {
  // After "AB" and "CDE" the ends are 2 and 5, so base 1 starts at 2 and is 3 long.
  const std::size_t start = i == 0 ? 0 : bases_[i - 1].nameEnd;
  return {bases_[i].number, bases_[i].count,
          std::string_view(names_).substr(start, bases_[i].nameEnd - start)};
}

}  // namespace veldir
