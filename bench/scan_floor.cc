// scan_floor FILE... [--texts TEXT...]: the physical limit of reading a
// cluster's bytes, for scripts/bench to print beside parse_floor.
//
// Each FILE is read in 32 KB chunks, as the parsers read it, and every byte
// is looked at once: the tags' opening brackets and the line ends are
// counted, which is as little as any reader of the markup can do. The
// texts after "--texts" are read once each, whole, into one buffer of their
// size, as parse_floor reads them. No library but the C one is loaded, so
// that the process starts as fast as one can.
//
// Exit status 0 when every file was read, 1 otherwise, with the file named
// on stderr. The counts go to stdout, so that the compiler cannot leave the
// scan out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

ssize_t read_some(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Counts the bytes equal to c in [p, end).
size_t count(const char* p, const char* end, char c) {
  size_t n = 0;
  while ((p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p))))) {
    ++n;
    ++p;
  }
  return n;
}

bool scan(const char* path, size_t& tags, size_t& lines) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char buffer[1 << 15];
  ssize_t n;
  while ((n = read_some(fd, buffer, sizeof buffer)) > 0) {
    tags += count(buffer, buffer + n, '<');
    lines += count(buffer, buffer + n, '\n');
  }
  ::close(fd);
  return n == 0;
}

bool read_once(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0;
  size_t size = ok ? static_cast<size_t>(info.st_size) + 1 : 0;
  char* bytes = static_cast<char*>(std::malloc(size));
  size_t have = 0;
  ok = ok && bytes != nullptr;
  while (ok) {
    const ssize_t n = read_some(fd, bytes + have, size - have);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    have += static_cast<size_t>(n);
    if (have == size) {
      char* grown = static_cast<char*>(std::realloc(bytes, size * 2));
      if (grown == nullptr) break;
      bytes = grown;
      size *= 2;
    }
  }
  std::free(bytes);
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool texts = false;
  int status = 0;
  size_t tags = 0, lines = 0;
  for (int i = 1; i < argc; ++i) {
    if (!texts && std::strcmp(argv[i], "--texts") == 0) {
      texts = true;
      continue;
    }
    if (!(texts ? read_once(argv[i]) : scan(argv[i], tags, lines))) {
      std::fprintf(stderr, "scan_floor: cannot read %s\n", argv[i]);
      status = 1;
    }
  }
  std::printf("%zu tags, %zu lines\n", tags, lines);
  return status;
}
