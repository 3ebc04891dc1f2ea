// Writing output files so that no fault, no kill and no planted link ever
// leaves a damaged or misplaced file behind.
//
// A run writes into folders it holds open (OutputFolder): every file is
// made, moved and removed relative to the folder's descriptor, so a link
// planted at a folder's name, or swapped in for a folder above it while
// the run goes on, never carries a write elsewhere.
//
// The files of one step of a run (the files of a cluster, or the run's
// statistics) are gathered in an OutputSet and written by commit(): each is
// first written whole to a temporary file beside its final name
// (".NAME.tessela-new"), and only when every one of them is written are
// they moved into place, together. So a full disk or a refused name leaves
// every earlier file of the set in place, and a run killed at any moment
// leaves the set's folder either with all of its old files or with all of
// its new ones: before its moves a set of several files lists them in the
// folder's journal (".tessela-commit"), which the next run that writes into
// the folder finishes, after checking that it names nothing but this
// program's own temporary files of that folder.
//
// Without CommitOptions::sync nothing is flushed to the disk: a kill of the
// program is covered, a power loss is not (docs/performance.md says what it
// can leave). With it, the temporary files, the journal and the folder are
// flushed before the moves, as a database commits.
#ifndef TESSELA_FILES_OUTPUT_H_
#define TESSELA_FILES_OUTPUT_H_

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

inline constexpr char kJournalName[] = ".tessela-commit";
// The largest journal a set writes: far more than the few files of any set.
inline constexpr uint64_t kMaxJournalBytes = 64 << 10;

// The identity of a file or folder: its device and inode.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// A folder a run writes into, held open. Valid while the object lives;
// moved, never copied. Its descriptor may be used by several threads at
// once.
class OutputFolder {
 public:
  OutputFolder() = default;

  // Opens the folder at path as a folder a run owns: each folder of the
  // path is opened without following a link (one that is a link is refused
  // with its name), and, with create, the missing ones are made. "" is the
  // working folder.
  static Status open_owned(const std::string& path, bool create, const FileOps& files,
                           OutputFolder& folder);
  // Opens the folder at path as the user's configuration names it (a
  // corpus folder): links on the way are followed.
  static Status open_given(const std::string& path, const FileOps& files, OutputFolder& folder);
  // Opens the folder name inside parent, never through a link; with
  // create, makes it first when it is missing.
  static Status open_child(const OutputFolder& parent, const std::string& name, bool create,
                           OutputFolder& folder);

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  // The folder's path as messages show it: "" for the working folder,
  // otherwise the path with a final '/'.
  const std::string& prefix() const { return prefix_; }
  const FileOps& files() const { return *files_; }
  // The folder's identity, asked of the system at each call ({} when it
  // cannot tell).
  FileId id() const;
  // Whether this object made the folder (open_owned's last folder, or
  // open_child's): it then holds nothing of an earlier run, and until
  // no_longer_fresh() a set is written into it without temporary files or
  // journal (see OutputSet::commit).
  bool fresh() const { return fresh_; }
  void no_longer_fresh() { fresh_ = false; }

  // Takes an advisory lock on the folder, held while the object lives, so
  // that two runs never write into one folder at once. Fails at once,
  // naming the folder, when another process holds it, or holds a folder
  // inside it with lock_with_parents().
  Status lock();
  // The same, and a shared lock on every folder above it that opens (path
  // is the one the folder was opened by, for messages): a run into a
  // folder above or below one in use is refused, naming the folder, while
  // runs into folders side by side go on together.
  Status lock_with_parents(const std::string& path);

  // Makes the folder ready for this run's sets: finishes the moves its
  // journal lists, after checking every entry (only this program's own
  // temporary files of this folder onto their final names, regular files,
  // no links), then removes the temporary files of this program that
  // earlier runs left. A journal that fails any check is refused: nothing
  // is done, the journal stays for the user to look at, and the error
  // names it; the folder must then not be written. So is a set the
  // journal shows damaged (a file it lists missing, or shorter than it
  // recorded, as a power loss leaves one): nothing is moved, and the error
  // names each damaged file and how to resolve it (look at them, remove the
  // journal, and run again, which writes the set anew). A fresh() folder
  // needs nothing.
  Status recover(Diagnostics& diagnostics) const;

 private:
  static Status adopt(Fd fd, std::string prefix, const FileOps& files, OutputFolder& folder);

  Fd fd_;
  std::string prefix_;
  const FileOps* files_ = nullptr;
  bool fresh_ = false;
  std::vector<Fd> above_;  // the folders above, held locked
};

struct CommitOptions {
  // Flush each temporary file, the journal and the folder to the disk
  // before the set counts as written.
  bool sync = false;
  // When set, the files of the folder that it holds for this program's own
  // (and that the set does not hold) are removed once the set is in place,
  // so that the folder holds the files of one run only.
  std::function<bool(std::string_view name)> ours;
};

// What a file is to hold: bytes of its own, and views into long texts that
// another keeps (a cluster's sentences, which its graph holds), so that a
// long sentence quoted in several files is held once, not once for each.
// A view must stay valid until the set that holds the content has been
// committed.
class FileContent {
 public:
  // Texts from this length on are kept as views; shorter ones are copied.
  static constexpr size_t kViewBytes = 4096;

  FileContent() = default;
  // The whole file as one string.
  FileContent(std::string bytes) : own_(std::move(bytes)) {}  // NOLINT(google-explicit-constructor)
  FileContent(const char* bytes) : own_(bytes) {}             // NOLINT(google-explicit-constructor)

  // Appends bytes, copied.
  void append(std::string_view bytes) { own_ += bytes; }
  // Appends a text that another keeps: a view when it is long, a copy
  // otherwise.
  void append_kept(std::string_view text);
  // Room for this many bytes of its own, so that they are held without
  // slack: what append() and the copies of append_kept() will add.
  void reserve(size_t bytes) { own_.reserve(own_.size() + bytes); }

  // Gives the pieces of a file to write, in order, until one fails, and
  // returns that failure.
  using Writer = std::function<Status(std::string_view)>;
  using Maker = std::function<Status(const Writer& write)>;
  // A file of `bytes` bytes that are made only as it is written, by
  // make(write): a large file that quotes many texts another keeps is then
  // never held whole. make gives the same bytes each time it is called, and
  // what it reads must stay valid as a view must. Such a content takes no
  // append.
  static FileContent made_when_written(size_t bytes, Maker make);

  size_t size() const { return own_.size() + viewed_; }
  // The bytes, in order, as one string.
  std::string str() const;
  // Calls write for each piece of the bytes, in order, until one fails;
  // returns that failure.
  Status write_pieces(const Writer& write) const;

 private:
  struct View {
    size_t own_before;  // the bytes of own_ that come before it
    std::string_view text;
  };
  std::string own_;
  std::vector<View> views_;
  size_t viewed_ = 0;  // the bytes of the views
  Maker make_;         // set for a content made when written, of viewed_ bytes
};

// The files of one step, written together into one folder. Not safe to
// share between threads; distinct sets may be committed at once, into
// distinct folders.
class OutputSet {
 public:
  // Adds a file to write: path is the folder's prefix() and the file's
  // name. The content is kept until commit().
  void add(std::string path, FileContent content);
  bool empty() const { return files_.empty(); }
  size_t size() const { return files_.size(); }
  // The paths added, in order; for outside callers (no program lists a set
  // before writing it).
  std::vector<std::string> paths() const;
  // Replaces the content of each file added so far by convert(content):
  // text files written in another encoding than the one they were made in.
  void convert_contents(const std::function<std::string(std::string)>& convert);

  // Writes every file into folder, whole or not at all: when any of them
  // cannot be written (a final name that is a link or a folder, a
  // temporary file that cannot be made or filled) each such file is
  // reported through diagnostics ("cannot create 'path': reason"), every
  // temporary file of the set is removed, and every earlier file stays as
  // it was. False then. The set is empty afterwards. The folder must have
  // been made ready with recover() by this run. Into a fresh() folder
  // without sync, where there is nothing earlier to keep, each file is
  // written under its own name at once (a kill part way leaves some of
  // them, which the run's own record must then mark unfinished); after a
  // failure the files the set made are removed all the same.
  bool commit(Diagnostics& diagnostics, const OutputFolder& folder,
              const CommitOptions& options = {});

 private:
  struct File {
    std::string path;
    FileContent content;
  };
  std::vector<File> files_;
};

// One file written in two steps: its temporary file is made at once, so
// that a folder or a name that cannot take it is known before any long
// work, and its content is written and put in place later, replacing the
// old file in one step. The temporary file goes with the object unless
// commit() succeeded. Not safe to share between threads.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Makes the temporary file of name in folder, which must outlive the
  // object. Fails ("cannot create 'path': reason") when the final name is
  // a link or a folder, or when the file cannot be made.
  static Status create(const OutputFolder& folder, const std::string& name, PendingFile& file);
  // Writes content and moves the file into place; fails naming the file.
  Status commit(std::string_view content, const CommitOptions& options = {});

 private:
  const OutputFolder* folder_ = nullptr;
  std::string name_;
  Fd fd_;
};

// The names folder holds (but "." and ".."), read through its descriptor
// (from its start: not from two threads at once on one folder); false when
// it cannot be read.
bool folder_names(const OutputFolder& folder, std::vector<std::string>& names);

// Removes every regular file and link of folder whose name ours() claims
// (never a folder); false, each failure told through diagnostics, when
// one cannot be removed or the folder cannot be read.
bool remove_files_of_ours(const OutputFolder& folder,
                          const std::function<bool(std::string_view name)>& ours,
                          Diagnostics& diagnostics);

// Whether a journal stands in folder (of any form): a run that wrote there
// was interrupted before its files were all in place, and what the folder
// holds may be part old, part new. Fails, naming the journal, when one
// does; a folder that cannot be looked into is no failure here.
Status check_finished(const std::string& folder, const FileOps& files = system_files());

// The identity of the file at path, following links; false when there is
// none.
bool identify(const std::string& path, FileId& id, const FileOps& files = system_files());

// One move a journal lists: the temporary file, its final name (both in
// the journal's folder) and the size written.
struct JournalEntry {
  std::string temporary;
  std::string final_name;
  uint64_t size = 0;
};

// The journal of the moves, and the journal read back; parse_journal fails
// with the reason when bytes are not a journal this program writes (a
// header with its version, then entries with length-prefixed names and a
// checksum each), or when an entry names anything but a temporary file of
// this program's naming and its final name.
std::string journal_text(const std::vector<JournalEntry>& entries);
Status parse_journal(std::string_view bytes, std::vector<JournalEntry>& entries);

// The temporary file a final name is first written to.
std::string temporary_name(std::string_view final_name);

}  // namespace tessela

#endif  // TESSELA_FILES_OUTPUT_H_
