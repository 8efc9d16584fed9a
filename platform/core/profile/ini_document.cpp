#include "platform/core/profile/ini_document.h"

#include "platform/core/text/utf.h"

namespace glider::core {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::wstring Unquote(std::wstring_view value) {
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::wstring(value);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool HasOuterBlanks(std::wstring_view name) {
  return !name.empty() && (IsBlank(name.front()) || IsBlank(name.back()));
}

}  // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
  if (std::string_view(text_).substr(0, kBom.size()) == kBom) {
    bom_ = kBom;
    text_.erase(0, kBom.size());
  }
  size_t firstEnd = text_.find_first_of("\r\n");
  if (firstEnd != std::string::npos) {
    if (text_[firstEnd] == '\n')
      eol_ = "\n";
    else if (firstEnd + 1 < text_.size() && text_[firstEnd + 1] == '\n')
      eol_ = "\r\n";
    else
      eol_ = "\r";
  }
}

bool IniDocument::LineAt(size_t at, Line& line) const {
  if (at >= text_.size()) return false;
  line.start = at;
  line.end = text_.find_first_of("\r\n", at);
  if (line.end == std::string::npos) {
    line.end = line.next = text_.size();
    return true;
  }
  line.next = line.end + 1;
  if (text_[line.end] == '\r' && line.next < text_.size() && text_[line.next] == '\n') ++line.next;
  return true;
}

IniDocument::Parsed IniDocument::Parse(const Line& line) const {
  Parsed parsed;
  if (line.end - line.start > kMaxLine) return parsed;
  std::wstring wide = Utf8ToWide(std::string_view(text_).substr(line.start, line.end - line.start));
  std::wstring_view text = TrimBlanks(wide);
  if (text.empty() || text.front() == L';') return parsed;
  if (text.front() == L'[') {
    size_t close = text.find(L']');
    parsed.kind = Kind::Section;
    parsed.name =
        TrimBlanks(text.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
    return parsed;
  }
  size_t eq = text.find(L'=');
  parsed.kind = Kind::Entry;
  parsed.name = TrimBlanks(text.substr(0, eq));
  if (eq != std::wstring_view::npos) parsed.value = TrimBlanks(text.substr(eq + 1));
  return parsed;
}

char IniDocument::FirstNonBlank(const Line& line) const {
  size_t first = text_.find_first_not_of(" \t", line.start);
  return first < line.end ? text_[first] : '\0';
}

bool IniDocument::IsSection(const Line& line, std::wstring_view section) const {
  return FirstNonBlank(line) == '[' && EqualNoCase(Parse(line).name, section);
}

std::optional<std::pair<IniDocument::Line, size_t>> IniDocument::FindSection(std::wstring_view section) const {
  Line line;
  for (size_t at = 0; LineAt(at, line); at = line.next) {
    if (!IsSection(line, section)) continue;
    Line header = line;
    size_t end = line.next;
    Line inner;
    while (LineAt(end, inner) && FirstNonBlank(inner) != '[') end = inner.next;
    return std::pair(header, end);
  }
  return std::nullopt;
}

std::optional<std::wstring> IniDocument::Get(std::wstring_view section, std::wstring_view key) const {
  auto range = FindSection(section);
  if (!range) return std::nullopt;
  Line line;
  for (size_t at = range->first.next; at < range->second && LineAt(at, line); at = line.next) {
    Parsed parsed = Parse(line);
    if (parsed.kind == Kind::Entry && EqualNoCase(parsed.name, key)) return Unquote(parsed.value);
  }
  return std::nullopt;
}

std::vector<std::wstring> IniDocument::SectionNames() const {
  std::vector<std::wstring> names;
  Line line;
  for (size_t at = 0; LineAt(at, line); at = line.next) {
    Parsed parsed = Parse(line);
    if (parsed.kind == Kind::Section) names.push_back(std::move(parsed.name));
  }
  return names;
}

std::vector<std::wstring> IniDocument::KeyNames(std::wstring_view section) const {
  std::vector<std::wstring> names;
  auto range = FindSection(section);
  if (!range) return names;
  Line line;
  for (size_t at = range->first.next; at < range->second && LineAt(at, line); at = line.next) {
    Parsed parsed = Parse(line);
    if (parsed.kind == Kind::Entry) names.push_back(std::move(parsed.name));
  }
  return names;
}

void IniDocument::EndLastLine() {
  if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r') text_ += eol_;
}

void IniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  std::string entry = WideToUtf8(key) + "=" + WideToUtf8(value);
  auto range = FindSection(section);
  if (!range) {
    EndLastLine();
    text_ += "[" + WideToUtf8(section) + "]" + eol_ + entry + eol_;
    return;
  }
  // After the section's last non-blank line, so blank lines before the next section stay there.
  size_t insertAt = range->first.next;
  Line line;
  for (size_t at = range->first.next; at < range->second && LineAt(at, line); at = line.next) {
    Parsed parsed = Parse(line);
    if (parsed.kind == Kind::Entry && EqualNoCase(parsed.name, key)) {
      // The key keeps the spelling it has in the file, the line its line end.
      text_.replace(line.start, line.end - line.start, WideToUtf8(parsed.name) + "=" + WideToUtf8(value));
      return;
    }
    if (FirstNonBlank(line) != '\0') insertAt = line.next;
  }
  if (insertAt == text_.size()) {
    EndLastLine();
    text_ += entry + eol_;
    return;
  }
  // A header without a line end is the last line, handled above.
  text_.insert(insertAt, entry + eol_);
}

void IniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
  std::string kept;
  kept.reserve(text_.size());
  bool in = false;
  Line line;
  for (size_t at = 0; LineAt(at, line); at = line.next) {
    Parsed parsed = Parse(line);
    if (parsed.kind == Kind::Section) in = EqualNoCase(parsed.name, section);
    if (in && parsed.kind == Kind::Entry && EqualNoCase(parsed.name, key)) continue;
    kept.append(text_, line.start, line.next - line.start);
  }
  text_ = std::move(kept);
}

void IniDocument::DeleteSection(std::wstring_view section) {
  while (auto range = FindSection(section)) text_.erase(range->first.start, range->second - range->first.start);
}

bool IniDocument::IsWritableSection(std::wstring_view section) {
  return section.find_first_of(L"]\r\n") == std::wstring_view::npos && !HasOuterBlanks(section);
}

bool IniDocument::IsWritableKey(std::wstring_view key) {
  if (key.find_first_of(L"=\r\n") != std::wstring_view::npos || HasOuterBlanks(key)) return false;
  return key.empty() || (key.front() != L'[' && key.front() != L';' && key.front() != L'#');
}

}  // namespace glider::core
