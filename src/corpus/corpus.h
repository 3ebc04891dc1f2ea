// Where the corpus lies and how every path into it is built.
//
// Paths are plain concatenations: the root is used as it stands, with no
// separator added after it, so a usable root line ends with '/' (or '\',
// read as '/').
//
// Threads: functions of their arguments and the file system only; safe from
// any thread.
#ifndef TESSELA_CORPUS_CORPUS_H_
#define TESSELA_CORPUS_CORPUS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

inline constexpr char kCorpusRootFile[] = "Corpus_root_folder.txt";
inline constexpr char kCorpusFolder[] = "Lumenar 3.0";
// The folders of a cluster that the programs read from.
inline constexpr char kAnnotationFolder[] = "CST";
inline constexpr char kTextsFolder[] = "Textos-fonte segmentados";
inline constexpr char kSummariesFolder[] = "Sumarios";

// The corpus root of a run, read once.
struct CorpusRoot {
  std::string root;         // backslashes read as '/'; empty without a file
  bool file_found = false;  // whether the root file could be read
  std::string unread;       // why not, when it could not ("No such file or directory")
};

// Reads the first line of the root file in the working folder. A file that
// is missing, unreadable or empty gives the empty root. Fails, naming the
// file, when the line holds a NUL or another control character (it would
// cut or bend every path) or is too long to be a path; file() is then the
// root file, and what() the reason alone.
Status read_corpus_root(CorpusRoot& root);
// The same from the root file at path (a working folder's root file read
// from elsewhere, by a caller that does not enter the folder); the root is
// as the file writes it, relative to that folder.
Status read_corpus_root_file(const std::string& path, CorpusRoot& root);
// The same, and a note on diagnostics when there is no root file, so that a
// run whose clusters cannot be found says where it looked.
Status read_corpus_root(CorpusRoot& root, Diagnostics& diagnostics);

// What a path under the root that cannot be opened may owe to the root
// file, to be added to the message: " (the corpus root "corpus" of
// 'Corpus_root_folder.txt' does not end in "/": ...)" when the root is not
// empty and does not end in '/'; empty otherwise.
std::string root_hint(const CorpusRoot& root);

// root + "Lumenar 3.0/C" + cluster
std::string cluster_folder(const std::string& root, int32_t cluster);
// cluster folder + "/CST/Cluster" + cluster + ".xml"
std::string annotation_path(const std::string& root, int32_t cluster);
// cluster folder + "/Textos-fonte segmentados/"
std::string segmented_texts_folder(const std::string& root, int32_t cluster);

// The numbers N of the folders C<N> under root + "Lumenar 3.0" that hold
// their annotation file (annotation_path), from low to high, appended to
// clusters. A folder whose name is not C followed by a number of 32 bits
// without leading zeros is no cluster. Fails, naming the folder, when it
// cannot be read whole, or the machine fails to tell whether a cluster's
// annotation file is there (no descriptors left, an I/O error).
Status list_clusters(const std::string& root, std::vector<int32_t>& clusters,
                     const FileOps& files = system_files());

// The clusters a run covers, in order: the listed ones when listed is not
// empty, otherwise first to last (none when first > last).
int64_t run_cluster_count(int32_t first, int32_t last, const std::vector<int32_t>& listed);
// The one at index i, from 0 to run_cluster_count() - 1.
int32_t run_cluster_at(int32_t first, const std::vector<int32_t>& listed, int64_t i);
// An output must never land among the inputs: fails, naming shown, when
// the folder open at fd lies inside a folder the programs read from, that
// is the CST/, segmented-texts or Sumarios/ folder of any cluster of the
// corpus at root, or a cluster folder of references (references/C<N>/,
// when references is not empty). Folders are compared by device and
// inode, so no spelling of the path escapes the check.
Status check_outside_inputs(int fd, const std::string& shown, const std::string& root,
                            const std::string& references = "",
                            const FileOps& files = system_files());

}  // namespace tessela

#endif  // TESSELA_CORPUS_CORPUS_H_
