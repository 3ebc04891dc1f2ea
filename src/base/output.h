// Writing output files so that a fault never leaves a damaged one behind.
//
// The files of one step of a run (the files of a cluster, or the run's
// statistics) are gathered in an OutputSet and written by commit(): each is
// first written whole to a temporary file beside its final name, and only
// then are they moved over their final names, together. So a full disk
// leaves the previous file in place, a link planted at a final name is
// replaced or refused instead of written through, and a run killed at any
// moment leaves each folder either with all of its old files or with all
// of its new ones: the moves are listed first in a small journal in the
// folder, and the next commit into that folder finishes a journal that a
// killed run left behind.
//
// Nothing is written before commit(); the set keeps the contents in memory.
#ifndef TESSELA_BASE_OUTPUT_H_
#define TESSELA_BASE_OUTPUT_H_

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"

namespace tessela {

class OutputSet {
 public:
  // Adds a file to write: path is the final name, relative or absolute.
  void add(std::string path, std::string content);
  bool empty() const { return files_.empty(); }
  size_t size() const { return files_.size(); }
  // The paths added, in order.
  std::vector<std::string> paths() const;

  // Writes every file, in the order added. A file that cannot be written is
  // reported through diagnostics ("cannot create 'path': reason") and keeps
  // its previous content; the others are written all the same. A final name
  // that is a symbolic link is refused the same way. False when any file
  // failed. The set is empty afterwards.
  bool commit(Diagnostics& diagnostics);

 private:
  struct File {
    std::string path;
    std::string content;
  };
  std::vector<File> files_;
};

// An advisory lock on a folder, held while the object lives, so that two
// runs never write into the same folder at once. The lock is taken on the
// folder itself (no lock file appears).
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on folder without waiting. Fails, naming the folder,
  // when another process holds it or the folder cannot be opened.
  static Status take(const std::string& folder, FolderLock& lock);

 private:
  int fd_ = -1;
};

// Creates folder and the folders above it that are missing.
Status make_folders(const std::string& folder);

}  // namespace tessela

#endif  // TESSELA_BASE_OUTPUT_H_
