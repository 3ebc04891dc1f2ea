// Reading the plain text files of the corpus and the working folder.
//
// Bytes are kept as they are (no transcoding). A line ends at LF; a CR right
// before that LF is not part of the line; a last line without LF is still a
// line. Files are read whole, once, up to a size limit, so that a huge or
// endless file is refused with its size instead of filling the memory.
//
// Threads: functions of their arguments and the file system, and a plain
// value class; safe from any thread on objects not shared.
#ifndef TESSELA_FILES_TEXT_FILE_H_
#define TESSELA_FILES_TEXT_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "files/files.h"

namespace tessela {

// The largest input text file read unless a program is told otherwise.
inline constexpr uint64_t kDefaultMaxInputBytes = uint64_t{256} << 20;

// Reads the whole of the regular file at path into bytes, through files.
// The error message is the reason alone ("No such file or directory", "not
// a regular file", "it has 300000000 bytes, more than the limit of
// 268435456"); the caller names the file. The code tells a file that could
// not be opened (kCannotOpen) or read (kCannotRead) from a machine that
// failed the read (kMachine: no descriptors left, no memory, an I/O
// error), which says nothing of the file.
Status read_file(const std::string& path, uint64_t max_bytes, std::string& bytes,
                 const FileOps& files = system_files());

// The bytes of a text file and where its lines start; lines are views into
// the bytes, valid while the object lives (it may be moved).
class TextLines {
 public:
  TextLines() = default;
  explicit TextLines(std::string bytes);

  size_t count() const { return lines_.size(); }
  // Line k, counted from 0, without its line end.
  std::string_view line(size_t k) const;
  // WordsinString(line(k)), counted in the pass that found the lines.
  int32_t words(size_t k) const { return lines_[k].words; }
  const std::string& bytes() const { return bytes_; }

 private:
  // Where each line lies, without its line end, and its words: found in
  // the one pass over the bytes, in their order, so that a line and its
  // length are then had without reading them again (a large cluster asks
  // for its sentences in an order of its own, each a miss of the cache).
  struct Line {
    size_t start;
    size_t length;
    int32_t words;
  };
  std::string bytes_;
  std::vector<Line> lines_;
};

// The first line of a file, reading no further than its first LF and no
// more than max_bytes: a file whose first line is longer is refused. opened
// tells a file that could not be read at all from one that was refused.
Status read_first_line(const std::string& path, uint64_t max_bytes, std::string& line, bool& opened,
                       const FileOps& files = system_files());

// The paths of the regular files in folder (which ends with '/') but the
// hidden ones (an editor's backup, a desktop's index file), in name order.
// Fails with the reason alone when the folder cannot be read, or cannot be
// read whole (paths are then empty).
Status list_visible_files(const std::string& folder, std::vector<std::string>& paths,
                          const FileOps& files = system_files());

// A file of a folder read whole, or why it could not be, with the digest
// of what was read.
struct FolderFile {
  std::string path;    // the folder's path, then the name
  Status status;       // as read_file would fail on the file
  std::string bytes;   // the file's bytes, when status is ok
  std::string sha256;  // their SHA-256, when status is ok
};

// The visible files of folder (those list_visible_files gives, in its
// order), each read once as read_file would read it and hashed as it is
// read, through files: for a run that both uses a folder's files and
// records their digests, which then reads nothing twice. Each file is
// opened from the folder's descriptor, the one listed; one that the listing
// says is a regular file is not measured first, as its read that gives
// fewer bytes than asked is its end (a regular file reads short only
// there; a limit passed is measured, for the message). Fails
// with the reason alone when the folder cannot be listed (files then holds
// none); a file that cannot be read has its reason in its status.
Status read_visible_files(const std::string& folder, uint64_t max_bytes,
                          std::vector<FolderFile>& files, const FileOps& ops = system_files());

// Appends line and the CR LF line end that every output file uses.
void append_line(std::string& content, std::string_view line);

}  // namespace tessela

#endif  // TESSELA_FILES_TEXT_FILE_H_
