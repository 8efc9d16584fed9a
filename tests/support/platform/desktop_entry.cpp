/*
 * Parses desktop entries and Exec values independently of the client. ReadDesktopEntry collects
 * the key=value lines of the [Desktop Entry] group. ExecArguments first undoes the string escapes,
 * then splits on spaces and applies the Exec quoting rules, giving nullopt for anything those
 * rules forbid.
 */
#include "tests/support/platform/desktop_entry.h"

#include "tests/support/platform/scratch_home.h"

namespace glider::test {

std::map<std::string, std::string> ReadDesktopEntry(const std::filesystem::path& file) {
  std::map<std::string, std::string> keys;
  std::string text = ReadText(file);
  bool inEntry = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Only lines under a [Desktop Entry] header are kept; a repeated key keeps its last value.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    size_t eq = line.find('=');
    // Splits at the first '=' without trimming: "Exec=a=b" gives key "Exec" and value "a=b".
    if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

std::optional<std::vector<std::string>> ExecArguments(const std::string& value) {
  // First the escapes of every string value.
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      s += value[i];
      continue;
    }
    char c = value[++i];
    // "a\sb" becomes "a b"; an escape this does not know becomes '?'.
    s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '\\' ? '\\' : '?';
  }
  // Then the quoting of Exec: blanks separate, double quotes group, and inside them a
  // backslash escapes '"', '`', '$' and '\'. "%%" is a literal '%'.
  const std::string reserved = "\t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> args;
  bool inArg = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == ' ') {
      inArg = false;
      continue;
    }
    // A new argument starts only after a space, so runs of spaces add no empty arguments, while ""
    // alone adds one; text right after a closing quote joins the same argument.
    if (!inArg) args.emplace_back();
    inArg = true;
    if (c == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\') {
          // Inside quotes a backslash may only precede '"', '`', '$' or '\'.
          if (i + 1 == s.size() || std::string("\"`$\\").find(s[i + 1]) == std::string::npos) return std::nullopt;
          ++i;
        } else if (s[i] == '%') {
          if (i + 1 == s.size() || s[i + 1] != '%') return std::nullopt;
          ++i;
        }
        args.back() += s[i];
      }
      // Running off the end without a closing quote is an error.
      if (i == s.size()) return std::nullopt;
      continue;
    }
    // Tab and newline are reserved, so outside quotes only the space separates arguments.
    if (reserved.find(c) != std::string::npos) return std::nullopt;
    // Only "%%" is allowed, giving '%'; a field code such as %f fails.
    if (c == '%') {
      if (i + 1 == s.size() || s[i + 1] != '%') return std::nullopt;
      ++i;
    }
    args.back() += c;
  }
  return args;
}

}  // namespace glider::test
