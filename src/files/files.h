// The file operations the system's readers and writers go through, as one
// table of functions, so that a test can make any of them fail the way a
// machine does (a folder it may not write, a full disk, no descriptors
// left, an I/O error) without root, a small disk or a broken one.
//
// Each entry behaves as its POSIX namesake (openat, read, write, fsync,
// renameat, unlinkat, mkdirat, fstatat) or, for list, as Linux's
// getdents64: the result, and errno on failure. The table is a plain
// value; system_files() is the one every program uses.
// A test builds its own from system_files(), replacing the entries it
// wants to fail. Entries are called from every thread of a run at once,
// so a replacement must be safe to call concurrently.
#ifndef TESSELA_FILES_FILES_H_
#define TESSELA_FILES_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tessela {

struct FileOps {
  std::function<int(int folder, const char* name, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, void* buffer, size_t size)> read;
  std::function<ssize_t(int fd, const void* bytes, size_t size)> write;
  std::function<int(int fd)> sync;
  std::function<int(int from_folder, const char* from, int to_folder, const char* to)> rename;
  std::function<int(int folder, const char* name, int flags)> unlink;
  std::function<int(int folder, const char* name, mode_t mode)> make_folder;
  // fstatat; an open file's own, as fstat, with the name "" and AT_EMPTY_PATH.
  std::function<int(int folder, const char* name, struct stat* info, int flags)> stat;
  // The next entries of the folder open at fd, as struct dirent64 records
  // in buffer: the bytes they take, 0 once all are read.
  std::function<ssize_t(int fd, void* buffer, size_t size)> list;
};

// The operations of the operating system itself. Valid for the whole
// program.
const FileOps& system_files();

// A file descriptor, closed when the object goes. Moved, never copied.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept;
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; the close's own result (-1 with errno: a write that failed
  // late, on some file systems).
  int close();

 private:
  int fd_ = -1;
};

// An entry of a folder: its name and its type as the listing tells it
// (DT_REG, DT_DIR, DT_LNK...; DT_UNKNOWN where the file system keeps none).
struct FolderEntry {
  std::string name;
  unsigned char type = 0;
};

// Appends the entries of the folder open at fd but "." and "..", from its
// current place in the listing (a folder just opened: from its first
// entry), in the order the system keeps them, read through files. 0, or -1
// with errno when the listing broke off: entries then hold what was read
// before, and the folder cannot be taken to hold no more than those.
int list_folder(int fd, const FileOps& files, std::vector<FolderEntry>& entries);

// The same for the folder at path (relative to the folder open at at, or
// the working folder with AT_FDCWD), opened through files and closed.
int list_folder_at(int at, const char* path, const FileOps& files,
                   std::vector<FolderEntry>& entries);

// Makes the folder at path and each missing folder above it, through
// files, as mkdir -p does: 0, or -1 with errno (ENOTDIR when something
// other than a folder stands at path or on the way).
int make_folders(const std::string& path, const FileOps& files);

// The errno values that say the machine ran short or failed (no
// descriptors left, no memory, an I/O error) rather than that a file is
// missing or not permitted: a read that fails with one of them says
// nothing about the file, and must not be taken as its absence.
bool is_machine_failure(int error);

}  // namespace tessela

#endif  // TESSELA_FILES_FILES_H_
