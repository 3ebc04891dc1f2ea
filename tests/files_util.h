// What the tests of the writers and readers share: committing a set where
// its paths say, and file operations that fail on demand the way a machine
// does (a folder it may not write, a full disk, no descriptors left, an
// I/O error), for the tests that must see such a failure as root and in CI.
#ifndef TESSELA_TESTS_FILES_UTIL_H_
#define TESSELA_TESTS_FILES_UTIL_H_

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "files/files.h"
#include "files/output.h"

namespace test {

// Commits out into the one folder its paths name, made ready as a run
// makes it; a folder that cannot be opened is an error on diagnostics.
bool commit_in_place(tessela::OutputSet& out, tessela::Diagnostics& diagnostics,
                     const tessela::FileOps& files = tessela::system_files());

// An operation of tessela::FileOps.
enum class Op { kOpen, kRead, kWrite, kSync, kRename, kUnlink, kMakeFolder, kStat, kList };

// A failure to inject: the calls of op whose file's absolute path holds
// path_part (the folder's path, '/', then the name; for read, write and
// sync the path of the open file, for list the folder's, for stat of an
// open file its path) fail with error, once skip matching calls have
// succeeded.
struct Fault {
  Op op;
  std::string path_part;
  int error;
  int skip = 0;
};

// The system's operations, but for the calls the faults strike. Safe to
// call from several threads at once; copies share the count of calls.
tessela::FileOps faulty_files(std::vector<Fault> faults);

// The system's operations over a disk with room for bytes more: the write
// that would pass it writes what still fits, and every later one fails
// with ENOSPC, as a disk that fills does. Files removed give no room back.
tessela::FileOps full_disk_files(size_t room);

// tessela-batch run in this process, in its working folder, through files:
// the exit status, and what it printed on stderr in err.
int batch_through(const std::vector<std::string>& args, const tessela::FileOps& files,
                  std::string& err);

}  // namespace test

#endif  // TESSELA_TESTS_FILES_UTIL_H_
