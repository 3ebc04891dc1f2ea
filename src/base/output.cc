#include "base/output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/strings.h"
#include "base/text_file.h"

namespace tessela {

namespace {

// The journal of a commit of several files into one folder: one line per
// file, "temporary name TAB final name". Only one writer at a time commits
// several files into a folder (the run holds the folder's lock, and each
// cluster has its own folder), so the name can be fixed.
constexpr char kJournal[] = ".tessela-commit";
constexpr char kTemporarySuffix[] = ".tessela-new";

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporary_for(const std::string& folder, const std::string& name) {
  return folder + "." + name + kTemporarySuffix;
}

std::string reason() { return std::strerror(errno); }

// Writes content to a new file at path, which must not exist (an earlier
// leftover of the same name is removed first). Never follows a link.
Status write_new_file(const std::string& path, const std::string& content,
                      bool& created) {
  created = false;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Status::Error(reason());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
  if (fd < 0) return Status::Error(reason());
  created = true;
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Status s = Status::Error(reason());
      ::close(fd);
      return s;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Status::Error(reason());
  return Status();
}

// What stands at a final name and must not be replaced.
Status check_final_name(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return Status();
  if (S_ISLNK(info.st_mode)) return Status::Error("it is a symbolic link");
  if (S_ISDIR(info.st_mode)) return Status::Error(std::strerror(EISDIR));
  return Status();
}

// Finishes the moves of a journal that a killed run left in folder: each
// temporary file still there is moved over its final name.
void finish_journal(const std::string& folder, Diagnostics& diagnostics) {
  const std::string journal = folder + kJournal;
  TextLines lines;
  if (!read_lines(journal, 1 << 20, lines).ok()) return;
  for (size_t i = 0; i < lines.count(); ++i) {
    std::string_view line = lines.line(i);
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string from = folder + std::string(line.substr(0, tab));
    std::string to = folder + std::string(line.substr(tab + 1));
    if (::access(from.c_str(), F_OK) == 0 && ::rename(from.c_str(), to.c_str()) != 0) {
      diagnostics.error("cannot finish the interrupted writing of " + quoted(to) + ": " +
                        reason());
    }
  }
  ::unlink(journal.c_str());
}

struct Written {
  std::string temporary;
  std::string final_path;
};

// Moves the written files of one folder over their final names.
bool move_into_place(const std::string& folder, const std::vector<Written>& written,
                     Diagnostics& diagnostics) {
  const bool journaled = written.size() > 1;
  const std::string journal = folder + kJournal;
  if (journaled) {
    std::string listing;
    for (const Written& w : written) {
      listing += name_of(w.temporary) + "\t" + name_of(w.final_path) + "\n";
    }
    const std::string pending = journal + kTemporarySuffix;
    bool created = false;
    Status s = write_new_file(pending, listing, created);
    if (s.ok() && ::rename(pending.c_str(), journal.c_str()) != 0) s = Status::Error(reason());
    if (!s.ok()) {
      if (created) ::unlink(pending.c_str());
      for (const Written& w : written) ::unlink(w.temporary.c_str());
      diagnostics.error("cannot write " + quoted(journal) + ": " + s.message() +
                        "; the files of " + quoted(folder) + " are left as they were");
      return false;
    }
  }
  bool ok = true;
  for (const Written& w : written) {
    if (::rename(w.temporary.c_str(), w.final_path.c_str()) != 0) {
      diagnostics.error("cannot create " + quoted(w.final_path) + ": " + reason());
      ::unlink(w.temporary.c_str());
      ok = false;
    }
  }
  if (journaled) ::unlink(journal.c_str());
  return ok;
}

}  // namespace

void OutputSet::add(std::string path, std::string content) {
  files_.push_back({std::move(path), std::move(content)});
}

std::vector<std::string> OutputSet::paths() const {
  std::vector<std::string> out;
  for (const File& f : files_) out.push_back(f.path);
  return out;
}

bool OutputSet::commit(Diagnostics& diagnostics) {
  bool ok = true;
  // Folders in the order their first file was added; each is finished
  // before the next, so that a journal only ever covers one folder.
  std::vector<std::string> folders;
  for (const File& f : files_) {
    std::string folder = folder_of(f.path);
    bool seen = false;
    for (const std::string& known : folders) seen = seen || known == folder;
    if (!seen) folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    finish_journal(folder, diagnostics);
    std::vector<Written> written;
    for (File& f : files_) {
      if (folder_of(f.path) != folder) continue;
      if (Status s = check_final_name(f.path); !s.ok()) {
        diagnostics.error("cannot create " + quoted(f.path) + ": " + s.message());
        ok = false;
        continue;
      }
      std::string temporary = temporary_for(folder, name_of(f.path));
      bool created = false;
      Status s = write_new_file(temporary, f.content, created);
      if (!s.ok()) {
        if (created) ::unlink(temporary.c_str());
        diagnostics.error(std::string(created ? "cannot write " : "cannot create ") +
                          quoted(f.path) + ": " + s.message());
        ok = false;
        continue;
      }
      written.push_back({std::move(temporary), f.path});
    }
    if (!written.empty()) ok = move_into_place(folder, written, diagnostics) && ok;
  }
  files_.clear();
  return ok;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Status FolderLock::take(const std::string& folder, FolderLock& lock) {
  const std::string name = folder.empty() ? "." : folder;
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Error("cannot open " + quoted(name) + ": " + reason());
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    Status s = errno == EWOULDBLOCK
                   ? Status::Error("another run is writing into " + quoted(name) +
                                   "; wait for it to end, or work in another folder")
                   : Status::Error("cannot lock " + quoted(name) + ": " + reason());
    ::close(fd);
    return s;
  }
  lock = FolderLock();
  lock.fd_ = fd;
  return Status();
}

Status make_folders(const std::string& folder) {
  std::string path;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t slash = folder.find('/', start);
    size_t end = slash == std::string::npos ? folder.size() : slash;
    path = folder.substr(0, end);
    if (!path.empty() && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      return Status::Error("cannot create " + quoted(path) + ": " + reason());
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  struct stat info;
  if (!folder.empty() && (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
    return Status::Error("cannot create " + quoted(folder) + ": not a folder");
  }
  return Status();
}

}  // namespace tessela
