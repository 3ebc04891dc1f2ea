/*
 * Finds where a corpus lies, builds the paths inside it, lists its clusters and refuses output
 * folders that would fall among the inputs. A root string read from the root file is passed by
 * callers to the path functions, which only join strings and touch no disk. The listing and the
 * output check do go to the file system, through the FileOps they are given, and build their paths
 * from the same root. The last two functions work as a pair: one says how many clusters a run has,
 * the other which cluster stands at an index below that count.
 */
#include "corpus/corpus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/strings.h"
#include "files/files.h"
#include "files/output.h"
#include "files/text_file.h"

namespace tessela {

namespace {

// Longer than any path the system can open.
constexpr uint64_t kMaxRootBytes = 4096;

// N for a folder named C<N>: digits without a leading zero (but "C0").
std::optional<int32_t> cluster_number(const std::string& name) {
  if (name.size() < 2 || name[0] != 'C') return std::nullopt;
  const std::string digits = name.substr(1);
  // "C07" is refused because paths are built back from the number: 7 would lead to folder "C7",
  // not to the one listed.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return parse_int32(digits);
}

}  // namespace

Status read_corpus_root(CorpusRoot& root) { return read_corpus_root_file(kCorpusRootFile, root); }

Status read_corpus_root_file(const std::string& path, CorpusRoot& root) {
  // Cleared first, so that a root object used before keeps nothing of its old path when this
  // returns early.
  root = CorpusRoot();
  std::string line;
  bool opened = false;
  if (Status s = read_first_line(path, kMaxRootBytes, line, opened); !s.ok()) {
    // A file that cannot be read gives the empty root; one that can but
    // holds no path is an error.
    if (opened) return s.in_file(path);
    // The status is still OK: callers tell this case by file_found being false, with the reason
    // kept in unread.
    root.unread = s.message();
    return Status();
  }
  root.file_found = true;
  if (has_control_characters(line)) {
    return Status::Error(StatusCode::kMalformed,
                         "the corpus root holds a control character (shown as '?'): " +
                             in_quotes(printable(line)))
        .in_file(path);
  }
  // A root written as "D:\data\" becomes "D:/data/", so that the joins below and the test for a
  // final "/" see one kind of separator.
  std::replace(line.begin(), line.end(), '\\', '/');
  root.root = std::move(line);
  return Status();
}

Status read_corpus_root(CorpusRoot& root, Diagnostics& diagnostics) {
  if (Status s = read_corpus_root(root); !s.ok()) return s;
  if (!root.file_found) {
    diagnostics.note(quoted_path(kCorpusRootFile) + " cannot be read (" + root.unread +
                     "), so corpus paths are taken relative to the working folder");
  }
  return Status();
}

std::string root_hint(const CorpusRoot& root) {
  if (root.root.empty() || root.root.back() == '/') return "";
  return " (the corpus root " + in_quotes(root.root) + " of " + quoted_path(kCorpusRootFile) +
         " does not end in \"/\": it is glued to \"" + kCorpusFolder + "\" as written)";
}

std::string cluster_folder(const std::string& root, int32_t cluster) {
  // No separator is put after root: "/data/" works as a folder, while "/data" would run into the
  // corpus folder's name. An empty root gives a path relative to the working folder.
  return root + kCorpusFolder + "/C" + std::to_string(cluster);
}

std::string annotation_path(const std::string& root, int32_t cluster) {
  return cluster_folder(root, cluster) + "/" + kAnnotationFolder + "/Cluster" +
         std::to_string(cluster) + ".xml";
}

std::string segmented_texts_folder(const std::string& root, int32_t cluster) {
  // The final "/" is needed: the annotation reader appends a document's file name directly to this
  // string.
  return cluster_folder(root, cluster) + "/" + kTextsFolder + "/";
}

namespace {

// Deeper than any real tree; the walk up stops there.
constexpr int kMaxDepth = 256;

std::optional<FileId> id_at(int folder, const char* name, const FileOps& files) {
  struct stat info;
  // With an empty name, AT_EMPTY_PATH makes the call describe the open folder itself instead of an
  // entry in it.
  if (files.stat(folder, name, &info, name[0] == '\0' ? AT_EMPTY_PATH : 0) != 0) {
    return std::nullopt;
  }
  return FileId{info.st_dev, info.st_ino};
}

std::optional<FileId> id_of(int fd, const FileOps& files) { return id_at(fd, "", files); }

// The folder open at fd and every folder above it, nearest first, each
// with its identity. O_PATH: no folder on the way needs to be readable.
void folders_up(int fd, const FileOps& files, std::vector<Fd>& chain, std::vector<FileId>& ids) {
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  // Opening "." gives the walk a descriptor of its own, so fd stays the caller's to close.
  Fd here(files.open(fd, ".", kFlags, 0));
  std::optional<FileId> id = here.valid() ? id_of(here.get(), files) : std::nullopt;
  // chain and ids grow together: ids[k] is the identity of the folder open at chain[k]. A parent
  // that cannot be opened or identified ends the walk, keeping the folders found so far.
  while (id && chain.size() < kMaxDepth) {
    Fd up(files.open(here.get(), "..", kFlags, 0));
    std::optional<FileId> up_id = up.valid() ? id_of(up.get(), files) : std::nullopt;
    chain.push_back(std::move(here));
    ids.push_back(*id);
    if (!up_id || *up_id == *id) break;  // the root is its own parent
    here = std::move(up);
    id = up_id;
  }
}

}  // namespace

Status check_outside_inputs(int fd, const std::string& shown, const std::string& root,
                            const std::string& references, const FileOps& files) {
  FileId corpus, refs;
  // Folders are compared by device and inode, not by path text, so another spelling of a path or a
  // symbolic link to the corpus still matches.
  const bool have_corpus = identify(root + kCorpusFolder, corpus, files);
  const bool have_refs = !references.empty() && identify(references, refs, files);
  if (!have_corpus && !have_refs) return Status();
  std::vector<Fd> chain;
  std::vector<FileId> ids;
  folders_up(fd, files, chain, ids);
  auto refused = [&shown](const std::string& where) {
    return Status::Error(quoted_path(shown) + " lies inside " + where +
                         ", which the programs read; an output there would become one of "
                         "their inputs, so write it elsewhere");
  };
  // For an output in C7/<texts folder>/new, ids holds new, the texts folder, C7, then the corpus.
  // At k = 0, ids[2] is C7 and nothing matches; at k = 1, ids[3] is the corpus, and looking the
  // three names up in chain[2] finds ids[1]. Output at any depth below an input folder is thus
  // refused, but not output directly in C7.
  for (size_t k = 0; k < chain.size(); ++k) {
    // Folder k inside a cluster folder k + 1 of the corpus k + 2.
    if (have_corpus && k + 2 < chain.size() && ids[k + 2] == corpus) {
      for (const char* name : {kAnnotationFolder, kTextsFolder, kSummariesFolder}) {
        // A folder that does not exist gives nullopt, which never equals an identity.
        if (id_at(chain[k + 1].get(), name, files) == ids[k]) {
          return refused("the " + quoted_path(name) + " folder of a cluster of the corpus");
        }
      }
    }
    // Here the child's name does not matter: whatever lies in a direct subfolder of the references
    // is refused, while the references folder itself passes.
    if (have_refs && k + 1 < chain.size() && ids[k + 1] == refs) {
      return refused("a cluster folder of the references " + quoted_path(references));
    }
  }
  return Status();
}

Status list_clusters(const std::string& root, std::vector<int32_t>& clusters,
                     const FileOps& files) {
  const std::string folder = root + kCorpusFolder;
  std::vector<FolderEntry> entries;
  if (list_folder_at(AT_FDCWD, folder.c_str(), files, entries) != 0) {
    return Status::Error(quoted_path(folder) +
                         ": cannot read the corpus folder: " + std::strerror(errno));
  }
  // Gathered apart, so that a failure midway leaves the caller's list untouched.
  std::vector<int32_t> found;
  for (const FolderEntry& entry : entries) {
    std::optional<int32_t> n = cluster_number(entry.name);
    if (!n) continue;
    const std::string annotation = annotation_path(root, *n);
    struct stat info;
    if (files.stat(AT_FDCWD, annotation.c_str(), &info, 0) == 0) {
      if (S_ISREG(info.st_mode)) found.push_back(*n);
    } else if (is_machine_failure(errno)) {
      // The file may well be there: a cluster left out would make a run
      // that looks whole and is not.
      return Status::Error(quoted_path(annotation) + ": " + std::strerror(errno));
    }
  }
  // Folder entries come in no set order. Sorting numbers puts 9 before 10, and clusters already in
  // the caller's list stay ahead, unsorted with these.
  std::sort(found.begin(), found.end());
  clusters.insert(clusters.end(), found.begin(), found.end());
  return Status();
}

int64_t run_cluster_count(int32_t first, int32_t last, const std::vector<int32_t>& listed) {
  // An empty list means the range first..last, not a run of no clusters.
  if (!listed.empty()) return static_cast<int64_t>(listed.size());
  // Widened before subtracting, since the span of two int32_t values can exceed int32_t. 3..7
  // gives 5.
  return first > last ? 0 : int64_t{last} - first + 1;
}

int32_t run_cluster_at(int32_t first, const std::vector<int32_t>& listed, int64_t i) {
  // i is not checked: it must be at least 0 and below run_cluster_count for the same arguments.
  if (!listed.empty()) return listed[static_cast<size_t>(i)];
  return static_cast<int32_t>(first + i);
}

}  // namespace tessela
