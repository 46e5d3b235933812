/*
 * Parses the text form of a board, one statement per line, into a BoardSpec. parse cuts the text
 * into lines, statement picks a handler by the first word, and the handlers append to board_, with
 * verbose, entry and damage relying on what earlier lines left there. Errors are thrown as
 * BoardDescriptionError with the current line, so parsing stops at the first one. When the text is
 * used up, checkBoard builds the board once in memory to find clashes that no single line shows.
 */
#include "board_description.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "board_builder.h"
#include "description_lexer.h"

namespace veldir {
namespace {

// 64 MiB. Limits the sizes, zero counts and patch ends a damage statement may ask for, since the
// board is built in memory.
constexpr std::int64_t kMaxDamagedSize = std::int64_t{64} << 20;

using Kind = DescriptionToken::Kind;

/// The arguments of one statement, sorted by kind; an option given twice is an error.
struct Arguments {
  // In the order written; the first is the name in base and entry, and the lines of a record in
  // verbose and extended.
  std::vector<std::string> strings;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> words;
};

/// Reads a description statement by statement into a BoardSpec.
class DescriptionParser {
 public:
  // Good for one text per parser: the board is moved out at the end and the line count is not
  // reset.
  BoardSpec parse(std::string_view text);

 private:
  // Needs keyword_ to be that of the current statement, as the message begins with it.
  [[noreturn]] void fail(const std::string& message) const {
    throw BoardDescriptionError(line_, keyword_ + ": " + message);
  }

  void statement(const std::vector<DescriptionToken>& tokens);
  void status(const Arguments& args);
  void verbose(const Arguments& args, bool extended);
  void base(const Arguments& args);
  void entry(const Arguments& args);
  void damage(const std::vector<DescriptionToken>& args);
  void checkBoard();

  Arguments sort(const std::vector<DescriptionToken>& args) const;
  std::int64_t number(const std::string& what, const std::string& text, std::int64_t min,
                      std::int64_t max) const;
  std::uint8_t byte(const std::string& what, const std::string& text) const {
    return static_cast<std::uint8_t>(number(what, text, 0, 255));
  }
  // rawLength says that the statement sets the length byte itself, and lengthOption is the
  // option's name for the message.
  void checkFits(const std::string& what, const std::string& text, std::size_t capacity,
                 bool rawLength, const std::string& lengthOption) const;
  [[noreturn]] void unknownOption(const std::string& name) const {
    fail("unknown option " + name + "=");
  }
  [[noreturn]] void unknownWord(const std::string& word) const { fail("unknown word " + word); }

  BoardSpec board_;
  // Counts from 1; 0 means that no line has been read yet.
  int line_ = 0;
  std::string keyword_;
  bool statusSeen_ = false;
  // About the newest entry only: set by verbose= or by an extended statement, cleared when the
  // next entry starts.
  bool entryHasVerbose_ = false;
  // Runs parallel to board_.bases, so that checkBoard can name the line of a base.
  std::vector<int> baseLines_;
  // This and damageKeywords_ run parallel to board_.damage; a damage index from BoardBuildError is
  // used to look up both.
  std::vector<int> damageLines_;
  std::vector<std::string> damageKeywords_;
};

BoardSpec DescriptionParser::parse(std::string_view text) {
  // The second condition gives an empty text one pass, so line_ is at least 1 when checkBoard
  // reports an error.
  while (!text.empty() || line_ == 0) {
    // find returns npos on a last line without a newline, and min turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    ++line_;
    statement(tokenizeDescriptionLine(text.substr(0, end), line_));
    // Skips the newline as well, but not past the end: for "a\nb" the first pass removes 2
    // characters and the second only 1, where end + 1 would be 2.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  checkBoard();
  // A member is not moved implicitly on return, so without std::move the whole board would be
  // copied.
  return std::move(board_);
}

void DescriptionParser::statement(const std::vector<DescriptionToken>& tokens) {
  if (tokens.empty()) return;
  if (tokens[0].kind != Kind::kWord) {
    // Thrown directly, not through fail, because keyword_ still holds the word of an earlier
    // statement here.
    throw BoardDescriptionError(line_, "a statement starts with a word such as base or entry");
  }
  keyword_ = tokens[0].text;
  const std::vector<DescriptionToken> args(tokens.begin() + 1, tokens.end());
  if (keyword_ == "status") {
    status(sort(args));
  } else if (keyword_ == "verbose" || keyword_ == "extended") {
    verbose(sort(args), keyword_ == "extended");
  } else if (keyword_ == "base") {
    base(sort(args));
  } else if (keyword_ == "entry") {
    entry(sort(args));
  } else if (keyword_ == "truncate" || keyword_ == "append" || keyword_ == "patch" ||
             keyword_ == "remove" || keyword_ == "rename") {
    // Gets the tokens unsorted: the order of text and number tells the damage forms apart, and
    // sort would lose it.
    damage(args);
  } else {
    throw BoardDescriptionError(line_, "unknown statement " + keyword_);
  }
}

// Splits the tokens by kind, so options and words may stand anywhere among the strings. The order
// within each kind is kept.
Arguments DescriptionParser::sort(const std::vector<DescriptionToken>& args) const {
  Arguments sorted;
  for (const DescriptionToken& token : args) {
    if (token.kind == Kind::kString) {
      sorted.strings.push_back(token.text);
    } else if (token.kind == Kind::kWord) {
      sorted.words.push_back(token.text);
    } else {
      for (const auto& [name, value] : sorted.options) {
        if (name == token.text) fail(name + "= given twice");
      }
      sorted.options.emplace_back(token.text, token.value);
    }
  }
  return sorted;
}

std::int64_t DescriptionParser::number(const std::string& what, const std::string& text,
                                       std::int64_t min, std::int64_t max) const {
  const std::optional<std::int64_t> value = readDescriptionNumber(text);
  // what already ends in "=" or a space, so messages read like "count=70000 is out of range
  // (-32768 to 65535)".
  if (!value) fail(what + text + " is not a number");
  if (*value < min || *value > max) {
    fail(what + text + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) +
         ")");
  }
  return *value;
}

void DescriptionParser::checkFits(const std::string& what, const std::string& text,
                                  std::size_t capacity, bool rawLength,
                                  const std::string& lengthOption) const {
  // Text of exactly the capacity still fits. With an explicit length byte, longer text is let
  // through.
  if (rawLength || text.size() <= capacity) return;
  fail(what + " has " + std::to_string(text.size()) + " characters, more than " +
       std::to_string(capacity) + " (" + lengthOption + "=N stores a raw length byte)");
}

void DescriptionParser::status(const Arguments& args) {
  if (statusSeen_) fail("given twice");
  statusSeen_ = true;
  if (!args.strings.empty()) fail("takes no text, only options such as path=");
  if (!args.words.empty()) unknownWord(args.words[0]);
  for (const auto& [name, value] : args.options) {
    if (name == "path") {
      board_.dataPath = value;
    } else if (name == "size") {
      board_.sizeColumnFlag = byte(name + "=", value);
    } else if (name == "points") {
      board_.pointsColumnFlag = byte(name + "=", value);
    } else if (name == "pathlen") {
      board_.dataPathLength = byte(name + "=", value);
    } else {
      unknownOption(name);
    }
  }
  // Checked after the loop, because pathlen= may stand after path= on the line.
  checkFits("path", board_.dataPath, BoardSpec::kDataPathCapacity,
            board_.dataPathLength.has_value(), "pathlen");
}

// Handles both statements: verbose adds a record that belongs to no entry, while extended also
// links the new record to the newest entry.
void DescriptionParser::verbose(const Arguments& args, bool extended) {
  // Must come before the copy into record.lines below, which has no bounds check of its own.
  if (args.strings.size() > 4)
    fail("a record holds 4 lines, not " + std::to_string(args.strings.size()));
  if (!args.words.empty()) unknownWord(args.words[0]);
  EntrySpec* owner = nullptr;
  if (extended) {
    if (board_.bases.empty() || board_.bases.back().entries.empty()) fail("no entry to extend");
    if (entryHasVerbose_) fail("the entry has its verbose record already");
    if (args.strings.empty()) fail("needs at least one line");
    // The pointer stays valid to the end of this function, as only board_.verbose grows in the
    // meantime.
    owner = &board_.bases.back().entries.back();
  }
  VerboseSpec record;
  std::copy(args.strings.begin(), args.strings.end(), record.lines.begin());
  for (const auto& [name, value] : args.options) {
    // Accepts len1 to len4; the digit picks the line, so len3 sets lineLengths[2].
    if (name.size() == 4 && name.starts_with("len") && name[3] >= '1' && name[3] <= '4') {
      record.lineLengths[static_cast<std::size_t>(name[3] - '1')] = byte(name + "=", value);
    } else {
      unknownOption(name);
    }
  }
  for (std::size_t i = 0; i < record.lines.size(); ++i) {
    const std::string index = std::to_string(i + 1);
    checkFits("line " + index, record.lines[i], VerboseSpec::kLineCapacity,
              record.lineLengths[i].has_value(), "len" + index);
  }
  if (owner != nullptr) {
    // Taken before the push_back below, when the size equals the index the new record will get:
    // with two records present, the entry points to 2.
    owner->verboseIndex = static_cast<std::int32_t>(board_.verbose.size());
    entryHasVerbose_ = true;
  }
  board_.verbose.push_back(std::move(record));
}

void DescriptionParser::base(const Arguments& args) {
  if (args.strings.size() != 1) fail("needs one name in quotes");
  BaseSpec base;
  base.name = args.strings[0];
  // Kept apart from the name itself, so that an empty file= counts as given.
  bool hasFile = false;
  for (const auto& [name, value] : args.options) {
    if (name == "file") {
      base.fileName = value;
      hasFile = true;
    } else if (name == "access") {
      base.accessCondition = value;
    } else if (name == "flags") {
      base.flags = byte(name + "=", value);
    } else if (name == "count") {
      // Spans the signed and the unsigned 16-bit range, so both -1 and 65535 can be written.
      base.headerCount = static_cast<int>(number(name + "=", value, -32768, 65535));
    } else if (name == "namelen") {
      base.nameLength = byte(name + "=", value);
    } else if (name == "filelen") {
      base.fileNameLength = byte(name + "=", value);
    } else if (name == "accesslen") {
      base.accessConditionLength = byte(name + "=", value);
    } else {
      unknownOption(name);
    }
  }
  // Words come after the options whatever their order on the line, so noratio adds its bit to
  // flags= instead of being overwritten by it.
  for (const std::string& word : args.words) {
    if (word == "noratio") {
      base.flags |= BaseSpec::kNoRatio;
    } else if (word == "nodir") {
      base.writeDirectory = false;
    } else {
      unknownWord(word);
    }
  }
  if (!hasFile) fail("needs file= (the directory file's name without .dir)");
  checkFits("name", base.name, BaseSpec::kNameCapacity, base.nameLength.has_value(), "namelen");
  checkFits("file", base.fileName, BaseSpec::kFileNameCapacity, base.fileNameLength.has_value(),
            "filelen");
  checkFits("access", base.accessCondition, BaseSpec::kAccessConditionCapacity,
            base.accessConditionLength.has_value(), "accesslen");
  board_.bases.push_back(std::move(base));
  // Pushed together with the base, which keeps the two vectors in step.
  baseLines_.push_back(line_);
}

void DescriptionParser::entry(const Arguments& args) {
  if (board_.bases.empty()) fail("comes before any base");
  if (args.strings.empty() || args.strings.size() > 2) {
    fail("needs a file name and may have a description, each in quotes");
  }
  EntrySpec entry;
  entry.fileName = args.strings[0];
  if (args.strings.size() == 2) entry.description = args.strings[1];
  // Cleared before the options are read, because verbose= sets it again; a later extended
  // statement is then refused.
  entryHasVerbose_ = false;
  for (const auto& [name, value] : args.options) {
    if (name == "blocks") {
      entry.blocks = static_cast<int>(number(name + "=", value, -32768, 65535));
    } else if (name == "points") {
      entry.filePoints = static_cast<int>(number(name + "=", value, -32768, 65535));
    } else if (name == "verbose") {
      // Accepts the signed and the unsigned way of writing 32 bits. The casts wrap the upper half
      // round: 4294967295 becomes -1, the same as writing -1.
      const std::int64_t index = number(name + "=", value, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::uint32_t>::max());
      entry.verboseIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(index));
      entryHasVerbose_ = true;
    } else if (name == "flags") {
      entry.flags = byte(name + "=", value);
    } else if (name == "namelen") {
      entry.fileNameLength = byte(name + "=", value);
    } else if (name == "desclen") {
      entry.descriptionLength = byte(name + "=", value);
    } else {
      unknownOption(name);
    }
  }
  // As in base, the words add their bits to whatever flags= has set.
  for (const std::string& word : args.words) {
    if (word == "offline") {
      entry.flags |= EntrySpec::kOffline;
    } else if (word == "unvalid") {
      entry.flags |= EntrySpec::kNotValidated;
    } else if (word == "reslatr") {
      entry.flags |= EntrySpec::kResumeLater;
    } else {
      unknownWord(word);
    }
  }
  checkFits("file name", entry.fileName, EntrySpec::kFileNameCapacity,
            entry.fileNameLength.has_value(), "namelen");
  checkFits("description", entry.description, EntrySpec::kDescriptionCapacity,
            entry.descriptionLength.has_value(), "desclen");
  // An entry belongs to the last base above it, which is why the check at the top refuses one
  // before the first base.
  board_.bases.back().entries.push_back(std::move(entry));
}

// Matches the keyword, the number of arguments and their kinds against the known forms. A quoted
// second argument of append is taken as bytes, a bare word as a count of zero bytes.
void DescriptionParser::damage(const std::vector<DescriptionToken>& args) {
  // Both index without a check, so the conditions below test args.size() first.
  const auto isString = [&](std::size_t i) { return args[i].kind == Kind::kString; };
  const auto isWord = [&](std::size_t i) { return args[i].kind == Kind::kWord; };
  const auto size = [&](std::size_t i, const std::string& what) {
    return static_cast<std::uint64_t>(number(what, args[i].text, 0, kMaxDamagedSize));
  };
  // A reference must bind to something even without arguments; keyword_ fills in then and is not
  // used, as each form needs at least one argument.
  const std::string& file = args.empty() ? keyword_ : args[0].text;
  if (keyword_ == "truncate" && args.size() == 2 && isString(0) && isWord(1)) {
    board_.damage.emplace_back(TruncateDamage{file, size(1, "size ")});
  } else if (keyword_ == "append" && args.size() == 2 && isString(0) && isString(1)) {
    board_.damage.emplace_back(AppendDamage{file, args[1].text});
  } else if (keyword_ == "append" && args.size() == 2 && isString(0) && isWord(1)) {
    // At most kMaxDamagedSize, so the count fits a size_t on a 32-bit system too.
    const auto count = static_cast<std::size_t>(size(1, "byte count "));
    board_.damage.emplace_back(AppendDamage{file, std::string(count, '\0')});
  } else if (keyword_ == "patch" && args.size() == 3 && isString(0) && isWord(1) && isString(2)) {
    const std::uint64_t offset = size(1, "offset ");
    // The offset alone may be in range while the end is not. A patch that ends exactly at 64 MiB
    // is allowed.
    if (offset + args[2].text.size() > kMaxDamagedSize) fail("the patch ends past 64 MiB");
    board_.damage.emplace_back(PatchDamage{file, offset, args[2].text});
  } else if (keyword_ == "remove" && args.size() == 1 && isString(0)) {
    board_.damage.emplace_back(RemoveDamage{file});
  } else if (keyword_ == "rename" && args.size() == 2 && isString(0) && isString(1)) {
    board_.damage.emplace_back(RenameDamage{file, args[1].text});
  } else {
    static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
        {"truncate", "\"FILE\" SIZE"},
        {"append", "\"FILE\" \"BYTES\" or \"FILE\" COUNT"},
        {"patch", "\"FILE\" OFFSET \"BYTES\""},
        {"remove", "\"FILE\""},
        {"rename", "\"FILE\" \"NEWPATH\""}};
    // Every keyword that statement sends here is in the table, so a statement in the wrong form
    // always ends in fail, and the lines after the chain run only when a damage was added.
    for (const auto& [name, form] : kForms) {
      if (name == keyword_) fail("write " + keyword_ + " " + std::string(form));
    }
  }
  damageLines_.push_back(line_);
  damageKeywords_.push_back(keyword_);
}

// Looks for clashes between directory files first, because here both lines can be named; the error
// from buildBoardFiles gives only the path.
void DescriptionParser::checkBoard() {
  std::vector<std::pair<std::string, int>> written;
  for (std::size_t i = 0; i < board_.bases.size(); ++i) {
    const BaseSpec& base = board_.bases[i];
    // A base marked nodir writes nothing, so it may share the file name of another.
    if (!base.writeDirectory) continue;
    const std::string path = boardFilePath(board_.dataPath, base.fileName + ".dir");
    for (const auto& [other, line] : written) {
      if (other == path) {
        throw BoardDescriptionError(baseLines_[i], "base: the base on line " +
                                                       std::to_string(line) + " writes " + path +
                                                       " already (nodir shares it)");
      }
    }
    written.emplace_back(path, baseLines_[i]);
  }
  try {
    // The result is thrown away; the call is made for its errors, such as a damage to a file that
    // an earlier step removed.
    buildBoardFiles(board_);
  } catch (const BoardBuildError& error) {
    // Without a damage index there is no statement to point to, so the last line read is reported.
    if (!error.damageIndex()) throw BoardDescriptionError(line_, error.what());
    const std::size_t index = *error.damageIndex();
    // The index counts damages, not lines, so it is translated back to the line and keyword of the
    // statement that asked for it.
    throw BoardDescriptionError(damageLines_[index], damageKeywords_[index] + ": " + error.what());
  }
}

}  // namespace

BoardSpec parseBoardDescription(std::string_view text) {
  // A fresh parser for each call, so nothing carries over from one description to the next.
  return DescriptionParser().parse(text);
}

}  // namespace veldir
