#include "files/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "base/sha256.h"
#include "base/words.h"

namespace tessela {

namespace {

// The failure of the last call, coded as opening or reading failed unless
// the machine is at fault.
Status errno_status(StatusCode code) {
  const int error = errno;
  return Status::Error(is_machine_failure(error) ? StatusCode::kMachine : code,
                       std::strerror(error));
}

// Opens name of the open folder (or path, with AT_FDCWD) for reading when
// it is a regular file; its size in size.
Status open_regular(int folder, const char* name, const FileOps& files, Fd& fd, uint64_t& size) {
  // O_NONBLOCK: opening a FIFO or a device must not hang the run; such a
  // file is refused below anyway.
  fd = Fd(files.open(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd.valid()) return errno_status(StatusCode::kCannotOpen);
  struct stat info;
  if (files.stat(fd.get(), "", &info, AT_EMPTY_PATH) != 0) {
    return errno_status(StatusCode::kCannotOpen);
  }
  if (!S_ISREG(info.st_mode)) return Status::Error(StatusCode::kCannotOpen, "not a regular file");
  size = static_cast<uint64_t>(info.st_size);
  return Status();
}

Status too_large(uint64_t size, uint64_t max_bytes) {
  return Status::Error(StatusCode::kCannotRead, "it has " + std::to_string(size) +
                                                    " bytes, more than the limit of " +
                                                    std::to_string(max_bytes));
}

// Room for a file read unmeasured: a segmented text in one read.
constexpr uint64_t kUnmeasuredRoom = uint64_t{1} << 16;

// Reads the regular file open at fd whole, of the size measured when it
// was opened, or unmeasured (nullopt): a regular file reads short only at
// its end, so a short read ends it either way, once it has given all it
// measured.
Status read_opened(const Fd& fd, std::optional<uint64_t> measured, uint64_t max_bytes,
                   std::string& bytes, const FileOps& files) {
  if (measured && *measured > max_bytes) return too_large(*measured, max_bytes);
  // One byte more than the file's size, so that the read that finds its end
  // needs no more room: the text is read once, into a buffer it fills.
  const uint64_t cap = std::min<uint64_t>(max_bytes, SIZE_MAX - 2) + 1;
  bytes.resize(static_cast<size_t>(measured ? *measured + 1 : std::min(cap, kUnmeasuredRoom)));
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      // The file has grown since it was measured, or is larger than the
      // room it was given: it is read to one byte past the limit and no
      // further.
      if (have >= cap) {
        struct stat info;
        // Measured now, so that the message gives its size.
        const bool size_now = !measured && files.stat(fd.get(), "", &info, AT_EMPTY_PATH) == 0 &&
                              uint64_t(info.st_size) > have;
        return too_large(size_now ? uint64_t(info.st_size) : have, max_bytes);
      }
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(cap, uint64_t{bytes.size()} * 2)));
    }
    const size_t asked = bytes.size() - have;
    ssize_t n = files.read(fd.get(), bytes.data() + have, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_status(StatusCode::kCannotRead);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    // Once it has given all it measured, a short read needs no second read
    // to find the end.
    if (have >= measured.value_or(0) && static_cast<size_t>(n) < asked) break;
  }
  bytes.resize(have);
  return Status();
}

}  // namespace

Status read_file(const std::string& path, uint64_t max_bytes, std::string& bytes,
                 const FileOps& files) {
  bytes.clear();
  Fd fd;
  uint64_t size = 0;
  if (Status s = open_regular(AT_FDCWD, path.c_str(), files, fd, size); !s.ok()) return s;
  if (Status s = read_opened(fd, std::optional<uint64_t>(size), max_bytes, bytes, files); !s.ok()) {
    bytes.clear();
    return s;
  }
  return Status();
}

TextLines::TextLines(std::string bytes) : bytes_(std::move(bytes)) {
  // Counted in a loop the compiler makes vector instructions of.
  size_t line_ends = 0;
  for (char c : bytes_) line_ends += c == '\n' ? 1 : 0;
  lines_.reserve(line_ends + 1);
  size_t start = 0;
  while (start < bytes_.size()) {
    const void* lf = std::memchr(bytes_.data() + start, '\n', bytes_.size() - start);
    size_t end =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes_.data()) : bytes_.size();
    const size_t next = lf ? end + 1 : end;
    if (lf && end > start && bytes_[end - 1] == '\r') --end;
    lines_.push_back({start, end - start, WordsinString({bytes_.data() + start, end - start})});
    start = next;
  }
}

std::string_view TextLines::line(size_t k) const {
  return std::string_view(bytes_).substr(lines_[k].start, lines_[k].length);
}

Status read_first_line(const std::string& path, uint64_t max_bytes, std::string& line, bool& opened,
                       const FileOps& files) {
  line.clear();
  opened = false;
  Fd fd;
  uint64_t size = 0;
  if (Status s = open_regular(AT_FDCWD, path.c_str(), files, fd, size); !s.ok()) return s;
  opened = true;
  char buffer[4096];
  bool ended = false;
  while (!ended) {
    ssize_t n = files.read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_status(StatusCode::kCannotRead);
    }
    if (n == 0) break;
    const void* lf = std::memchr(buffer, '\n', static_cast<size_t>(n));
    size_t take =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - buffer) : static_cast<size_t>(n);
    if (line.size() + take > max_bytes) {
      return Status::Error(StatusCode::kMalformed,
                           "its first line is longer than " + std::to_string(max_bytes) + " bytes");
    }
    line.append(buffer, take);
    ended = lf != nullptr;
  }
  if (ended && !line.empty() && line.back() == '\r') line.pop_back();
  return Status();
}

void append_line(std::string& content, std::string_view line) {
  content += line;
  content += "\r\n";
}

Status list_visible_files(const std::string& folder, std::vector<std::string>& paths,
                          const FileOps& files) {
  paths.clear();
  std::vector<FolderEntry> entries;
  if (list_folder_at(AT_FDCWD, folder.c_str(), files, entries) != 0) {
    return errno_status(StatusCode::kCannotOpen);
  }
  for (const FolderEntry& entry : entries) {
    if (entry.name[0] == '.') continue;
    std::string path = folder + entry.name;
    // The entry's type saves a stat() where the file system gives it; a
    // link is followed to what it names.
    bool regular = entry.type == DT_REG;
    if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
      struct stat info;
      regular = files.stat(AT_FDCWD, path.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return Status();
}

namespace {

// The visible names of the open folder fd that are regular files (a link
// followed to what it names), in name order, each with whether the listing
// itself said so; listed from the descriptor itself: opendir would measure
// the folder first, a call that tells nothing here.
Status visible_regular_names(int fd, const FileOps& files,
                             std::vector<std::pair<std::string, bool>>& names) {
  std::vector<FolderEntry> entries;
  if (list_folder(fd, files, entries) != 0) return errno_status(StatusCode::kCannotRead);
  for (FolderEntry& entry : entries) {
    if (entry.name[0] == '.') continue;
    const bool listed_regular = entry.type == DT_REG;
    bool regular = listed_regular;
    if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
      struct stat info;
      regular = files.stat(fd, entry.name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) names.emplace_back(std::move(entry.name), listed_regular);
  }
  std::sort(names.begin(), names.end());
  return Status();
}

// Reads name of the open folder fd whole, as read_file reads a path; a
// file the listing found regular need not be measured first.
Status read_at(int fd, const std::string& name, bool regular, uint64_t max_bytes,
               const FileOps& files, std::string& bytes) {
  Fd file;
  Status s;
  std::optional<uint64_t> size;
  if (regular) {
    file = Fd(files.open(fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
    if (!file.valid()) s = errno_status(StatusCode::kCannotOpen);
  } else {
    uint64_t measured = 0;
    s = open_regular(fd, name.c_str(), files, file, measured);
    size = measured;
  }
  if (s.ok()) s = read_opened(file, size, max_bytes, bytes, files);
  if (!s.ok()) bytes.clear();
  return s;
}

}  // namespace

Status read_visible_files(const std::string& folder, uint64_t max_bytes,
                          std::vector<FolderFile>& files, const FileOps& ops) {
  files.clear();
  Fd fd(ops.open(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!fd.valid()) return errno_status(StatusCode::kCannotOpen);
  std::vector<std::pair<std::string, bool>> names;
  if (Status s = visible_regular_names(fd.get(), ops, names); !s.ok()) return s;
  files.reserve(names.size());
  for (const auto& [name, listed_regular] : names) {
    FolderFile& f = files.emplace_back();
    f.path = folder + name;
    f.status = read_at(fd.get(), name, listed_regular, max_bytes, ops, f.bytes);
    if (f.status.ok()) f.sha256 = sha256_hex(f.bytes);
  }
  return Status();
}

}  // namespace tessela
