// Writing output files so that a fault never leaves a damaged one behind.
//
// The files of one step of a run (the files of a cluster, or the run's
// statistics) are gathered in an OutputSet and written by commit(): each is
// first written whole to a temporary file beside its final name, and only
// then are they moved into place, together. So a full disk leaves the
// previous file in place, a link planted at a final name is refused instead
// of written through, and a run killed at any moment leaves each set either
// with all of its old files or with all of its new ones: before its moves a
// set writes them to the run's journal, and the next run finishes the moves
// a killed run left listed there.
//
// Nothing is written before commit(); the set keeps the contents in memory.
#ifndef TESSELA_BASE_OUTPUT_H_
#define TESSELA_BASE_OUTPUT_H_

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"

namespace tessela {

// The moves the sets of one run are about to make, one line each, so that
// a run killed among them is finished by the next run. Several threads may
// record into one journal at once.
class CommitJournal {
 public:
  // The journal of a run that writes into folder (".tessela-commit" there).
  explicit CommitJournal(const std::string& folder);
  ~CommitJournal();
  CommitJournal(const CommitJournal&) = delete;
  CommitJournal& operator=(const CommitJournal&) = delete;

  // Finishes the moves a killed run left in the journal, then opens it
  // afresh for this run. The run must hold the folder's lock.
  Status open(Diagnostics& diagnostics);
  // Appends the moves (temporary file, final name) in one write.
  Status record(const std::vector<std::pair<std::string, std::string>>& moves);
  // Every recorded move is done: the journal goes.
  void close();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::mutex mutex_;
};

class OutputSet {
 public:
  // Adds a file to write: path is the final name, relative or absolute.
  void add(std::string path, std::string content);
  bool empty() const { return files_.empty(); }
  size_t size() const { return files_.size(); }
  // The paths added, in order.
  std::vector<std::string> paths() const;
  // Replaces the content of each file added so far by convert(content):
  // text files written in another encoding than the one they were made in.
  void convert_contents(const std::function<std::string(std::string)>& convert);

  // Writes every file, in the order added, recording the moves in journal
  // first. A file that cannot be written is reported through diagnostics
  // ("cannot create 'path': reason") and keeps its previous content; the
  // others are written all the same. A final name that is a symbolic link
  // is refused the same way. False when any file failed. The set is empty
  // afterwards.
  bool commit(Diagnostics& diagnostics, CommitJournal& journal);
  // The same without a journal: each file is replaced on its own, at once
  // (a rename over the old one), which is all a set of one file needs.
  bool commit(Diagnostics& diagnostics);

 private:
  bool commit(Diagnostics& diagnostics, CommitJournal* journal);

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
