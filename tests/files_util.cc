/*
 * Runs commits and batch runs through given file operations, and builds operations that fail on
 * demand. The wrappers work out the path a call is about, ask the shared Injector whether to fail
 * it, and otherwise pass it on to the system; the full disk instead draws each write from a shared
 * count of bytes. That state sits behind a shared_ptr held by the lambdas, so it lives as long as
 * any copy of the FileOps and is common to them all.
 */
#include "files_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <sstream>

#include "app/batch.h"

namespace test {

bool commit_in_place(tessela::OutputSet& out, tessela::Diagnostics& diagnostics,
                     const tessela::FileOps& files) {
  if (out.empty()) return true;
  // Only the first path is looked at, so the whole set must lie in one folder. "a/b.txt" gives
  // "a/", slash kept, and a bare name gives an empty folder.
  const std::string first = out.paths().front();
  const size_t slash = first.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : first.substr(0, slash + 1);
  tessela::OutputFolder place;
  tessela::Status s = tessela::OutputFolder::open_given(folder, files, place);
  if (s.ok()) s = place.recover(diagnostics);
  if (!s.ok()) {
    diagnostics.error(s.message());
    return false;
  }
  return out.commit(diagnostics, place);
}

namespace {

// The path a descriptor stands for.
std::string path_of_fd(int fd) {
  // AT_FDCWD is a marker, not an open descriptor, so it has no entry under /proc/self/fd.
  if (fd == AT_FDCWD) {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
  }
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink writes no terminating zero, so the string is built from the length it returns.
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n < 0 ? "" : std::string(target, static_cast<size_t>(n));
}

// Follows the rules of the *at calls: an absolute name ignores the folder, and an empty one means
// the descriptor itself. The name is joined as given, links unresolved, whereas path_of_fd gives
// the resolved path; a read through a link is therefore matched by its target's path.
std::string path_at(int folder, const char* name) {
  if (name[0] == '/') return name;
  if (name[0] == '\0') return path_of_fd(folder);
  return path_of_fd(folder) + "/" + name;
}

struct Injector {
  std::vector<Fault> faults;
  std::vector<int> seen;
  std::mutex mutex;

  // Whether the call of op on path must fail; errno is set when it must.
  bool strikes(Op op, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t k = 0; k < faults.size(); ++k) {
      const Fault& f = faults[k];
      if (f.op != op || path.find(f.path_part) == std::string::npos) continue;
      // With skip 2 the first two matching calls pass and the third and later ones fail. A call
      // let through here is still tried against the remaining faults, but one that is struck is
      // not counted by them.
      if (seen[k]++ < f.skip) continue;
      errno = f.error;
      return true;
    }
    return false;
  }
};

}  // namespace

tessela::FileOps faulty_files(std::vector<Fault> faults) {
  auto injector = std::make_shared<Injector>();
  // Sized before the move below empties faults; strikes needs one counter for each fault.
  injector->seen.assign(faults.size(), 0);
  injector->faults = std::move(faults);
  tessela::FileOps files = tessela::system_files();
  const tessela::FileOps system = tessela::system_files();
  files.open = [injector, system](int folder, const char* name, int flags, mode_t mode) {
    if (injector->strikes(Op::kOpen, path_at(folder, name))) return -1;
    return system.open(folder, name, flags, mode);
  };
  files.read = [injector, system](int fd, void* buffer, size_t size) -> ssize_t {
    if (injector->strikes(Op::kRead, path_of_fd(fd))) return -1;
    return system.read(fd, buffer, size);
  };
  files.write = [injector, system](int fd, const void* bytes, size_t size) -> ssize_t {
    if (injector->strikes(Op::kWrite, path_of_fd(fd))) return -1;
    return system.write(fd, bytes, size);
  };
  files.sync = [injector, system](int fd) {
    if (injector->strikes(Op::kSync, path_of_fd(fd))) return -1;
    return system.sync(fd);
  };
  // Only the source path is matched, so a fault naming the destination does not strike.
  files.rename = [injector, system](int from_folder, const char* from, int to_folder,
                                    const char* to) {
    if (injector->strikes(Op::kRename, path_at(from_folder, from))) return -1;
    return system.rename(from_folder, from, to_folder, to);
  };
  files.unlink = [injector, system](int folder, const char* name, int flags) {
    if (injector->strikes(Op::kUnlink, path_at(folder, name))) return -1;
    return system.unlink(folder, name, flags);
  };
  files.make_folder = [injector, system](int folder, const char* name, mode_t mode) {
    if (injector->strikes(Op::kMakeFolder, path_at(folder, name))) return -1;
    return system.make_folder(folder, name, mode);
  };
  files.stat = [injector, system](int folder, const char* name, struct stat* info, int flags) {
    if (injector->strikes(Op::kStat, path_at(folder, name))) return -1;
    return system.stat(folder, name, info, flags);
  };
  files.list = [injector, system](int fd, void* buffer, size_t size) -> ssize_t {
    if (injector->strikes(Op::kList, path_of_fd(fd))) return -1;
    return system.list(fd, buffer, size);
  };
  return files;
}

tessela::FileOps full_disk_files(size_t room) {
  auto left = std::make_shared<std::atomic<size_t>>(room);
  tessela::FileOps files = tessela::system_files();
  files.write = [left, write = files.write](int fd, const void* bytes, size_t size) -> ssize_t {
    size_t have = left->load();
    size_t take = 0;
    // Claims the bytes before writing, so two threads cannot use the same room. A failed exchange
    // reloads have, so take is worked out again. With room 10, two writes of 8 get 8 and 2, and a
    // third fails.
    do {
      take = std::min(size, have);
    } while (!left->compare_exchange_weak(have, have - take));
    if (size > 0 && take == 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = write(fd, bytes, take);
    // Returns what a short write did not use: 5 claimed and 3 written gives 2 back.
    if (n >= 0) left->fetch_add(take - static_cast<size_t>(n));
    return n;
  };
  return files;
}

int batch_through(const std::vector<std::string>& args, const tessela::FileOps& files,
                  std::string& err) {
  std::ostringstream out, errors;
  const int status = tessela::batch_main(args, out, errors, nullptr, {}, files);
  err = errors.str();
  return status;
}

}  // namespace test
