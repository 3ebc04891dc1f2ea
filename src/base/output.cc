/*
 * Writes sets of files through temporary files, keeps the journal that lets a later run finish
 * interrupted moves, and locks and creates folders. commit() works in three stages: write each
 * temporary file, record all the moves, then rename. A run takes the FolderLock first, then calls
 * open() on the journal, commits its sets, and calls close() once no move is pending. The small
 * helpers leave their cause in errno, which reason() turns into text, so it has to be read before
 * another call changes it.
 */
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

std::string temporary_for(const std::string& path) {
  // "out/a.txt" gives "out/.a.txt.tessela-new". Staying in the same folder matters, because
  // rename() cannot move a file from one file system to another.
  return folder_of(path) + "." + name_of(path) + kTemporarySuffix;
}

std::string reason() { return std::strerror(errno); }

// Creates path, which must not exist; a leftover of the same name from a
// killed run is removed. Never follows a link.
int create_new(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0666);
  // Tries again just once. If the leftover cannot be removed, errno comes from unlink() and
  // becomes the reason reported.
  if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) {
    fd = ::open(path.c_str(), kFlags, 0666);
  }
  return fd;
}

Status write_all(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Error(reason());
    }
    // write() may take only part of the data, so the loop goes on from where it stopped. Empty
    // content makes no call at all.
    done += static_cast<size_t>(n);
  }
  return Status();
}

// Writes content to a new file at path. created tells whether the file
// came into being (and must be removed after a failure).
Status write_new_file(const std::string& path, const std::string& content, bool& created) {
  created = false;
  int fd = create_new(path);
  if (fd < 0) return Status::Error(reason());
  created = true;
  Status s = write_all(fd, content);
  // Some file systems report a failed write only at close(), so its result counts too, but it does
  // not replace an earlier error.
  if (::close(fd) != 0 && s.ok()) s = Status::Error(reason());
  return s;
}

// What stands at a final name and must not be replaced.
Status check_final_name(const std::string& path) {
  struct stat info;
  // lstat() looks at the link itself, where stat() would look at its target. Any failure counts as
  // nothing standing there, and a real problem with the folder shows when the temporary file is
  // created.
  if (::lstat(path.c_str(), &info) != 0) return Status();
  if (S_ISLNK(info.st_mode)) return Status::Error("it is a symbolic link");
  if (S_ISDIR(info.st_mode)) return Status::Error(std::strerror(EISDIR));
  return Status();
}

// Puts a written file in place. The old file is removed first: ext4 starts
// writing a file out at once when it is renamed over another, and a rerun
// would wait for the disk at every file. A run killed in between is
// finished from the journal.
bool move_into_place(const std::string& temporary, const std::string& final_path) {
  ::unlink(final_path.c_str());
  return ::rename(temporary.c_str(), final_path.c_str()) == 0;
}

}  // namespace

CommitJournal::CommitJournal(const std::string& folder)
    : path_((folder.empty() || folder == "." ? std::string() : folder + "/") + kJournal) {}

// Closes the descriptor but leaves the file on disk: a journal that was not ended by close() is
// still there for the next open() to read.
CommitJournal::~CommitJournal() {
  if (fd_ >= 0) ::close(fd_);
}

Status CommitJournal::open(Diagnostics& diagnostics) {
  TextLines lines;
  if (read_lines(path_, uint64_t{1} << 30, lines).ok()) {
    for (size_t i = 0; i < lines.count(); ++i) {
      std::string_view line = lines.line(i);
      size_t tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      const std::string from(line.substr(0, tab));
      const std::string to(line.substr(tab + 1));
      // A temporary file that is gone means its move was already made or its set was given up, so
      // the line is passed over.
      if (::access(from.c_str(), F_OK) == 0 && !move_into_place(from, to)) {
        diagnostics.error("cannot finish the interrupted writing of " + quoted_path(to) + ": " +
                          reason());
      }
    }
  }
  ::unlink(path_.c_str());
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
               0666);
  if (fd_ < 0) return Status::Error("cannot create " + quoted_path(path_) + ": " + reason());
  return Status();
}

Status CommitJournal::record(const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string lines;
  for (const auto& [from, to] : moves) lines += from + "\t" + to + "\n";
  // One write with O_APPEND: the lines of several threads never mix.
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return Status::Error("cannot write " + quoted_path(path_) + ": it is not open");
  if (Status s = write_all(fd_, lines); !s.ok()) {
    return s.context("cannot write " + quoted_path(path_));
  }
  return Status();
}

// Call this only after the last commit() has returned, as the moves of a set still at work would
// no longer be listed. A second call does nothing, and a later record() fails because fd_ is -1.
void CommitJournal::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());
}

void OutputSet::add(std::string path, std::string content) {
  files_.push_back({std::move(path), std::move(content)});
}

void OutputSet::convert_contents(const std::function<std::string(std::string)>& convert) {
  for (File& f : files_) f.content = convert(std::move(f.content));
}

std::vector<std::string> OutputSet::paths() const {
  std::vector<std::string> out;
  for (const File& f : files_) out.push_back(f.path);
  return out;
}

bool OutputSet::commit(Diagnostics& diagnostics, CommitJournal& journal) {
  return commit(diagnostics, &journal);
}

bool OutputSet::commit(Diagnostics& diagnostics) { return commit(diagnostics, nullptr); }

bool OutputSet::commit(Diagnostics& diagnostics, CommitJournal* journal) {
  bool ok = true;
  std::vector<std::pair<std::string, std::string>> moves;
  // First stage: no final name is touched yet. A file that fails is reported and left out of
  // moves, while the rest go on.
  for (File& f : files_) {
    if (Status s = check_final_name(f.path); !s.ok()) {
      diagnostics.error("cannot create " + quoted_path(f.path) + ": " + s.message());
      ok = false;
      continue;
    }
    std::string temporary = temporary_for(f.path);
    bool created = false;
    if (Status s = write_new_file(temporary, f.content, created); !s.ok()) {
      // Removes the temporary file only if this call created it; otherwise whatever has that name
      // was not made here.
      if (created) ::unlink(temporary.c_str());
      diagnostics.error(std::string(created ? "cannot write " : "cannot create ") +
                        quoted_path(f.path) + ": " + s.message());
      ok = false;
      continue;
    }
    moves.emplace_back(std::move(temporary), f.path);
  }
  // Frees the contents before the moves, and leaves the set empty whatever the result.
  files_.clear();
  if (moves.empty()) return ok;
  if (journal != nullptr) {
    if (Status s = journal->record(moves); !s.ok()) {
      // Without the record the moves must not start, since a kill among them could not be
      // finished. With the temporary files removed, open() also passes over lines that did reach
      // the journal.
      for (const auto& [temporary, final_path] : moves) ::unlink(temporary.c_str());
      diagnostics.error(s.message() + "; the files it was to list are left as they were");
      return false;
    }
  }
  for (const auto& [temporary, final_path] : moves) {
    // Removing the old file first is only for moves the journal lists. Without one, a single
    // rename() replaces the old file in one step, so the name never goes missing.
    const bool moved = journal != nullptr
                           ? move_into_place(temporary, final_path)
                           : ::rename(temporary.c_str(), final_path.c_str()) == 0;
    if (!moved) {
      diagnostics.error("cannot create " + quoted_path(final_path) + ": " + reason());
      ::unlink(temporary.c_str());
      ok = false;
    }
  }
  return ok;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// Leaves -1 behind in other, so that only one object closes the descriptor; closing it is what
// releases the lock.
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
  if (fd < 0) return Status::Error("cannot open " + quoted_path(name) + ": " + reason());
  // flock() ties the lock to this opening of the folder, not to the process. A second take() on
  // the same folder therefore fails even within one run while the first lock is held.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // The status is built before the descriptor is closed, because close() may change errno.
    Status s = errno == EWOULDBLOCK
                   ? Status::Error("another run is writing into " + quoted_path(name) +
                                   "; wait for it to end, or work in another folder")
                   : Status::Error("cannot lock " + quoted_path(name) + ": " + reason());
    ::close(fd);
    return s;
  }
  // Releases a lock the object held before. On the failures above, lock is left as it was.
  lock = FolderLock();
  lock.fd_ = fd;
  return Status();
}

Status make_folders(const std::string& folder) {
  std::string path;
  size_t start = 0;
  // Creates one level per turn: "out/a" makes "out", then "out/a". For "/a" the first part is
  // empty and is skipped, and with a slash at the end the last turn meets a folder that exists.
  while (start <= folder.size()) {
    size_t slash = folder.find('/', start);
    size_t end = slash == std::string::npos ? folder.size() : slash;
    path = folder.substr(0, end);
    if (!path.empty() && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      return Status::Error("cannot create " + quoted_path(path) + ": " + reason());
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // mkdir() says EEXIST for a plain file too, so the end result is checked. stat() follows links,
  // so a link to a folder is accepted.
  struct stat info;
  if (!folder.empty() && (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
    return Status::Error("cannot create " + quoted_path(folder) + ": not a folder");
  }
  return Status();
}

}  // namespace tessela
