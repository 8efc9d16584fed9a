#include "platform/core/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/env/last_error.h"
#include "platform/winbase.h"

namespace glider::core {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting a failed close (a late write error on some file systems).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Our writer's temporary files are ".<file>.glider-unfinished-write.XXXXXX": a name nobody
// gives a file of their own, so that the clean-up never takes one.
std::string TemporaryPrefix(const std::string& path) { return "." + BaseOf(path) + ".glider-unfinished-write."; }

constexpr size_t kTemporarySuffix = 6;  // mkostemp's letters and digits

}  // namespace

bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      SetLastErrorFromErrno();
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists) {
  return ReadShortLines(path, std::string::npos, content, exists);
}

bool ReadShortLines(const std::string& path, size_t maxLine, std::string& content, bool& exists) {
  content.clear();
  exists = false;
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return true;
    SetLastErrorFromErrno();
    return false;
  }
  exists = true;
  std::string line;
  bool skipping = false;  // inside a line already too long
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastErrorFromErrno();
      return false;
    }
    if (n == 0) break;
    // The next CR and LF of the piece, each looked for again only once passed.
    const char* const endOfPiece = buffer + n;
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    auto next = [&](const char* from, char c, const char*& found) {
      if (found == nullptr || found < from) {
        found = static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(endOfPiece - from)));
        if (found == nullptr) found = endOfPiece;
      }
      return found;
    };
    for (const char* at = buffer; at < endOfPiece;) {
      const char* end = std::min(next(at, '\r', nextCr), next(at, '\n', nextLf));
      const bool ended = end < endOfPiece;
      const char* stop = ended ? end + 1 : endOfPiece;
      if (!skipping) line.append(at, static_cast<size_t>(stop - at));
      at = stop;
      if (ended) {
        if (!skipping && line.size() - 1 <= maxLine) content += line;
        line.clear();
        skipping = false;
      } else if (!skipping && line.size() > maxLine) {
        line = std::string();
        skipping = true;
      }
    }
  }
  if (!skipping && line.size() <= maxLine) content += line;
  return true;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
  std::string folder = FolderOf(path);
  std::string temp = folder + "/" + TemporaryPrefix(path) + std::string(kTemporarySuffix, 'X');
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    SetLastErrorFromErrno();
    return false;
  }
  // The client's files are its user's alone, also those an older version left open to others.
  struct stat old {};
  mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 0700) : 0600;
  if (mode == 0) mode = 0600;
  bool ok = fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), content) && fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    int err = errno;
    unlink(temp.c_str());
    SetLastError(ErrorFromErrno(err));
    return false;
  }
  // The rename itself reaches the disk with the folder.
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());
  return true;
}

namespace {

// Temporary files of path that a writer killed while it held the lock left behind:
// nobody else writes them, since every writer of path holds the lock.
void RemoveDeadWritersTemporaries(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string prefix = TemporaryPrefix(path);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() != prefix.size() + kTemporarySuffix || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool suffixOk = true;
    for (size_t i = prefix.size(); i < name.size(); ++i)
      suffixOk = suffixOk && std::isalnum(static_cast<unsigned char>(name[i]));
    // Only a plain file of this user, as our writer leaves it; never through a link.
    struct stat info {};
    std::string full = folder + "/" + name;
    if (suffixOk && lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
      unlink(full.c_str());
  }
  closedir(dir);
}

}  // namespace

bool UpdateFileLocked(const std::string& path,
                      const std::function<bool(std::string& content, bool exists)>& edit) {
  Fd lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) {
    SetLastErrorFromErrno();
    return false;
  }
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      SetLastErrorFromErrno();
      return false;
    }
  }
  RemoveDeadWritersTemporaries(path);
  std::string content;
  bool exists = false;
  if (!ReadWholeFile(path, content, exists)) return false;
  std::string before = content;
  if (!edit(content, exists)) return true;
  if (exists && content == before) return true;
  return ReplaceFileAtomically(path, content);  // the lock goes with its descriptor
}

}  // namespace glider::core
