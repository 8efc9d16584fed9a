#include "platform/core/registry/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/env/last_error.h"
#include "platform/core/env/paths.h"
#include "platform/core/files/atomic_file.h"
#include "platform/core/text/utf.h"
#include "platform/winbase.h"
#include "platform/winreg.h"

namespace glider::core {

namespace {

struct Argument {
  std::wstring text;
  bool quoted;
};

// Blanks separate arguments and double quotes group them. A Windows command line, as
// far as a Run value needs it, has no escapes; in an Exec= value a backslash inside
// quotes escapes the next character.
std::vector<Argument> SplitArguments(std::wstring_view line, bool backslashEscapes) {
  std::vector<Argument> args;
  bool inQuotes = false, inArg = false;
  for (size_t i = 0; i < line.size(); ++i) {
    wchar_t c = line[i];
    if (!inQuotes && (c == L' ' || c == L'\t')) {
      inArg = false;
      continue;
    }
    if (!inArg) args.push_back({L"", false});
    inArg = true;
    if (c == L'"') {
      inQuotes = !inQuotes;
      args.back().quoted = true;
    } else if (backslashEscapes && inQuotes && c == L'\\' && i + 1 < line.size()) {
      args.back().text += line[++i];
    } else {
      args.back().text += c;
    }
  }
  return args;
}

bool IsFile(const std::wstring& path) {
  struct stat st {};
  return stat(WideToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A Run value is "\"PROGRAM\" SWITCHES" with nothing escaped, and a Linux path may hold a
// double quote. The program's closing quote is the first one that ends the path of a file,
// else the first one followed by a blank or the end, else the next one.
std::vector<Argument> SplitRunValue(std::wstring_view line) {
  size_t start = line.find_first_not_of(L" \t");
  if (start == std::wstring_view::npos || line[start] != L'"') return SplitArguments(line, false);
  constexpr size_t kNone = std::wstring_view::npos;
  size_t next = kNone, firstWordEnd = kNone, fileEnd = kNone;
  for (size_t q = line.find(L'"', start + 1); q != kNone; q = line.find(L'"', q + 1)) {
    if (next == kNone) next = q;
    if (q + 1 < line.size() && line[q + 1] != L' ' && line[q + 1] != L'\t') continue;
    if (firstWordEnd == kNone) firstWordEnd = q;
    if (IsFile(std::wstring(line.substr(start + 1, q - start - 1)))) {
      fileEnd = q;
      break;
    }
  }
  size_t close = fileEnd != kNone ? fileEnd : firstWordEnd != kNone ? firstWordEnd : next;
  if (close == kNone) return SplitArguments(line, false);
  std::vector<Argument> args{{std::wstring(line.substr(start + 1, close - start - 1)), true}};
  for (Argument& a : SplitArguments(line.substr(close + 1), false)) args.push_back(std::move(a));
  return args;
}

constexpr std::wstring_view kReserved = L" \t\n\"'\\><~|&;$*?#()`";

std::string EscapeDesktopString(std::wstring_view text) {
  std::string out;
  for (char c : WideToUtf8(text)) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::wstring UnescapeDesktopString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 's' ? ' ' : next;
  }
  return Utf8ToWide(out);
}

std::string EntryPath(std::wstring_view name) {
  return ConfigHome() + "/autostart/" + WideToUtf8(name) + ".desktop";
}

// A value name becomes a file name: nothing that leaves the folder.
bool UsableName(std::wstring_view name) {
  return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring_view::npos &&
         name.find(L'\0') == std::wstring_view::npos;
}

// The icon theme's name for the program: the value name in lower case.
std::wstring IconNameOf(std::wstring_view name) {
  std::wstring icon(name);
  for (wchar_t& c : icon)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return icon;
}

std::string DesktopExecFromArguments(const std::vector<Argument>& args) {
  std::wstring exec;
  for (const Argument& arg : args) {
    if (!exec.empty()) exec += L' ';
    if (!arg.quoted && !arg.text.empty() && arg.text.find_first_of(kReserved) == std::wstring::npos) {
      exec += arg.text;
      continue;
    }
    exec += L'"';
    for (wchar_t c : arg.text) {
      if (c == L'\\' || c == L'`' || c == L'$' || c == L'"') exec += L'\\';
      exec += c;
    }
    exec += L'"';
  }
  // A lone '%' would be a field code.
  std::wstring doubled;
  for (wchar_t c : exec) doubled += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
  return EscapeDesktopString(doubled);
}

std::vector<Argument> ExecArguments(std::string_view exec) {
  std::wstring text = UnescapeDesktopString(exec);
  std::wstring single;
  for (size_t i = 0; i < text.size(); ++i) {
    single += text[i];
    if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'%') ++i;
  }
  return SplitArguments(single, true);
}

std::wstring JoinArguments(const std::vector<Argument>& args) {
  std::wstring line;
  for (const Argument& arg : args) {
    if (!line.empty()) line += L' ';
    line += arg.quoted ? L"\"" + arg.text + L"\"" : arg.text;
  }
  return line;
}

// GLib's reader looks the program up before it turns "%%" back into '%', so it refuses an
// entry whose program path holds one. Such a program is started through a link in the
// user's data folder that has the program's own name, so the process keeps its name.
std::string LinkFolder(std::wstring_view name) {
  return DataHome() + "/glider/autostart/" + WideToUtf8(name);
}

void RemoveProgramLink(std::wstring_view name) {
  std::error_code ignored;
  std::filesystem::remove_all(LinkFolder(name), ignored);
}

// Points program at a link to it; false (with the last error set) when no usable link
// can be made.
bool LinkProgram(std::wstring_view name, std::wstring& program) {
  const std::string target = WideToUtf8(program);
  const std::string folder = LinkFolder(name);
  const std::string link = folder + "/" + target.substr(target.rfind('/') + 1);
  if (target.front() != '/' || link.find('%') != std::string::npos || link.back() == '/') {
    std::fprintf(stderr, "Start at log-on refused: no path without '%%' leads to %s (link %s)\n",
                 target.c_str(), link.c_str());
    SetLastError(ERROR_BAD_PATHNAME);
    return false;
  }
  RemoveProgramLink(name);
  if (!MakeFolders(folder)) return false;
  if (symlink(target.c_str(), link.c_str()) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  program = Utf8ToWide(link);
  return true;
}

// The program a link of ours stands for.
void UnlinkProgram(std::wstring_view name, std::vector<Argument>& args) {
  if (args.empty()) return;
  const std::string path = WideToUtf8(args[0].text);
  const std::string folder = LinkFolder(name) + "/";
  if (path.compare(0, folder.size(), folder) != 0) return;
  char target[4096];
  ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n > 0) args[0].text = Utf8ToWide(std::string(target, static_cast<size_t>(n)));
}

}  // namespace

bool IsRunKeyPath(HKEY hive, std::wstring_view path) {
  return hive == HKEY_CURRENT_USER && EqualNoCase(path, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

std::string DesktopExecFromCommandLine(std::wstring_view commandLine) {
  return DesktopExecFromArguments(SplitRunValue(commandLine));
}

std::wstring CommandLineFromDesktopExec(std::string_view exec) { return JoinArguments(ExecArguments(exec)); }

LONG WriteAutostartEntry(std::wstring_view name, std::wstring_view commandLine) {
  if (!UsableName(name)) return ERROR_INVALID_PARAMETER;
  if (!MakeFolders(ConfigHome() + "/autostart")) return static_cast<LONG>(GetLastError());
  std::vector<Argument> args = SplitRunValue(commandLine);
  if (!args.empty() && args[0].text.find(L'%') != std::wstring::npos) {
    if (!LinkProgram(name, args[0].text)) return static_cast<LONG>(GetLastError());
  } else {
    RemoveProgramLink(name);
  }
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + EscapeDesktopString(name) +
                      "\nIcon=" + EscapeDesktopString(IconNameOf(name)) +
                      "\nExec=" + DesktopExecFromArguments(args) +
                      "\nHidden=false\nX-GNOME-Autostart-enabled=true\n";
  return ReplaceFileAtomically(EntryPath(name), entry) ? ERROR_SUCCESS : static_cast<LONG>(GetLastError());
}

LONG ReadAutostartEntry(std::wstring_view name, std::wstring& commandLine) {
  if (!UsableName(name)) return ERROR_FILE_NOT_FOUND;
  std::string content;
  bool exists = false;
  if (!ReadWholeFile(EntryPath(name), content, exists)) return static_cast<LONG>(GetLastError());
  if (!exists) return ERROR_FILE_NOT_FOUND;
  commandLine.clear();
  bool inMainGroup = false, disabled = false;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string_view line = std::string_view(content).substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.front() == '[') inMainGroup = line == "[Desktop Entry]";
    if (!inMainGroup) continue;
    if (line.substr(0, 5) == "Exec=") {
      std::vector<Argument> args = ExecArguments(line.substr(5));
      UnlinkProgram(name, args);
      commandLine = JoinArguments(args);
    }
    // Desktops skip such an entry: it starts nothing, as if the value were not there.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") disabled = true;
  }
  if (disabled) {
    commandLine.clear();
    return ERROR_FILE_NOT_FOUND;
  }
  return ERROR_SUCCESS;
}

LONG RemoveAutostartEntry(std::wstring_view name) {
  if (!UsableName(name)) return ERROR_FILE_NOT_FOUND;
  if (unlink(EntryPath(name).c_str()) == 0) {
    RemoveProgramLink(name);
    return ERROR_SUCCESS;
  }
  return static_cast<LONG>(ErrorFromErrno(errno));
}

}  // namespace glider::core
