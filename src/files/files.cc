/*
 * Supplies the table of system calls that file code goes through, an owner for a single
 * descriptor, and helpers that list and create folders with whatever table the caller hands in.
 * list_folder_at opens a folder through the table, holds it in an Fd and passes it to list_folder,
 * so the descriptor is closed on each way out. Failures come back as -1, with the reason in errno.
 */
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace tessela {

const FileOps& system_files() {
  static const FileOps kSystem{
      [](int folder, const char* name, int flags, mode_t mode) {
        return ::openat(folder, name, flags, mode);
      },
      [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); },
      [](int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); },
      [](int fd) { return ::fsync(fd); },
      [](int from_folder, const char* from, int to_folder, const char* to) {
        return ::renameat(from_folder, from, to_folder, to);
      },
      [](int folder, const char* name, int flags) { return ::unlinkat(folder, name, flags); },
      [](int folder, const char* name, mode_t mode) { return ::mkdirat(folder, name, mode); },
      [](int folder, const char* name, struct stat* info, int flags) {
        return ::fstatat(folder, name, info, flags);
      },
      [](int fd, void* buffer, size_t size) -> ssize_t {
        return ::syscall(SYS_getdents64, fd, buffer, size);
      },
  };
  return kSystem;
}

Fd::~Fd() { close(); }

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Fd::close() {
  // fd_ becomes -1 before the system call, so a second close(), or the destructor later, returns 0
  // and leaves alone a number that may by then belong to another file.
  if (fd_ < 0) return 0;
  return ::close(std::exchange(fd_, -1));
}

int list_folder(int fd, const FileOps& files, std::vector<FolderEntry>& entries) {
  // Aligned for the 8-byte fields of the records. These vary in length, so the inner loop advances
  // by d_reclen, not by a struct size.
  alignas(8) char buffer[1 << 15];
  for (;;) {
    const ssize_t n = files.list(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") entries.push_back({std::string(name), e->d_type});
      at += e->d_reclen;
    }
  }
}

int list_folder_at(int at, const char* path, const FileOps& files,
                   std::vector<FolderEntry>& entries) {
  Fd folder(files.open(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!folder.valid()) return -1;
  return list_folder(folder.get(), files, entries);
}

int make_folders(const std::string& path, const FileOps& files) {
  // The search starts at 1 to step over a leading '/'. For "/a/b" this makes "/a" and then, at
  // npos, "/a/b"; an empty path makes nothing and returns 0.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!folder.empty() && files.make_folder(AT_FDCWD, folder.c_str(), 0777) != 0) {
      if (errno != EEXIST) return -1;
      struct stat info;
      // Flags of 0 follow links, so a link to a folder is accepted as a folder.
      if (files.stat(AT_FDCWD, folder.c_str(), &info, 0) != 0) return -1;
      if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return -1;
      }
    }
    if (end == std::string::npos) return 0;
  }
}

bool is_machine_failure(int error) {
  return error == EMFILE || error == ENFILE || error == EIO || error == ENOMEM || error == ENOBUFS;
}

}  // namespace tessela
