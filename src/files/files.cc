#include "files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
  if (fd_ < 0) return 0;
  return ::close(std::exchange(fd_, -1));
}

bool is_machine_failure(int error) {
  return error == EMFILE || error == ENFILE || error == EIO || error == ENOMEM || error == ENOBUFS;
}

}  // namespace tessela
