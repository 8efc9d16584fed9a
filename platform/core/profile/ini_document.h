// An INI file held as its text, so that an edit keeps every other line, comment, blank and
// line end byte for byte. Names match case-insensitively; the first matching section and,
// within it, the first matching key count. Lines are read one at a time, so reading costs
// little beyond the text itself, however the file is made.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glider::core {

class IniDocument {
 public:
  // A longer line is never a section or an entry: it is kept as text only.
  static constexpr size_t kMaxLine = 65536;

  // UTF-8 text; a BOM is kept. A line ends in LF, CRLF or CR alone; new lines take the
  // file's first line end.
  explicit IniDocument(std::string text);

  // The value trimmed of blanks and of one pair of enclosing quotes.
  std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
  std::vector<std::wstring> SectionNames() const;
  std::vector<std::wstring> KeyNames(std::wstring_view section) const;

  void Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  void DeleteKey(std::wstring_view section, std::wstring_view key);
  void DeleteSection(std::wstring_view section);

  std::string Text() const { return bom_ + text_; }

  // Whether a name written as a section or a key reads back as itself.
  static bool IsWritableSection(std::wstring_view section);
  static bool IsWritableKey(std::wstring_view key);

 private:
  enum class Kind { Other, Section, Entry };
  // [start, end) is the line's text, [end, next) its line end.
  struct Line {
    size_t start = 0;
    size_t end = 0;
    size_t next = 0;
  };
  struct Parsed {
    Kind kind = Kind::Other;
    std::wstring name;
    std::wstring value;
  };
  // The line at `at`; false at the end of the text.
  bool LineAt(size_t at, Line& line) const;
  Parsed Parse(const Line& line) const;
  // The line's first character that is not a blank, or '\0' for a blank line.
  char FirstNonBlank(const Line& line) const;
  bool IsSection(const Line& line, std::wstring_view section) const;
  // The header line of the first section with that name, and where the section ends.
  std::optional<std::pair<Line, size_t>> FindSection(std::wstring_view section) const;
  // Makes sure the text ends in a line end before something is appended.
  void EndLastLine();

  std::string bom_;
  std::string text_;
  std::string eol_ = "\n";
};

}  // namespace glider::core
