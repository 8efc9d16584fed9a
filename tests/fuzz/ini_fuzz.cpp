// The INI reader and writer: any text reads without harm, and a value written under names
// the writer accepts reads back as written.
// Input: SECTION \0 KEY \0 VALUE \0 TEXT.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/profile/ini_document.h"
#include "platform/core/text/utf.h"

using glider::core::IniDocument;

namespace {

std::string_view Take(std::string_view& input) {
  size_t end = input.find('\0');
  std::string_view piece = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return piece;
}

// What reading gives for a written value: blanks trimmed, one pair of quotes removed.
std::wstring AsRead(std::wstring_view value) {
  value = glider::core::TrimBlanks(value);
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::wstring(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::wstring section = glider::core::Utf8ToWide(Take(input));
  std::wstring key = glider::core::Utf8ToWide(Take(input));
  std::wstring value = glider::core::Utf8ToWide(Take(input));
  IniDocument doc{std::string(input)};
  doc.SectionNames();
  doc.KeyNames(section);
  doc.Get(section, key);
  bool writable = IniDocument::IsWritableSection(section) && IniDocument::IsWritableKey(key) &&
                  value.find_first_of(L"\r\n") == std::wstring::npos;
  if (!writable) return 0;
  doc.Set(section, key, value);
  IniDocument again(doc.Text());
  auto read = again.Get(section, key);
  if (!read || *read != AsRead(value)) std::abort();
  again.DeleteKey(section, key);
  if (IniDocument(again.Text()).Get(section, key)) std::abort();
  again.DeleteSection(section);
  if (!IniDocument(again.Text()).KeyNames(section).empty()) std::abort();
  return 0;
}
