// Where the corpus lies and how every path into it is built.
//
// Paths are plain concatenations: the root is used as it stands, with no
// separator added after it, so a usable root line ends with '/' (or '\',
// read as '/').
#ifndef TESSELA_CORPUS_CORPUS_H_
#define TESSELA_CORPUS_CORPUS_H_

#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "base/status.h"

namespace tessela {

inline constexpr char kCorpusRootFile[] = "Corpus_root_folder.txt";
inline constexpr char kCorpusFolder[] = "Lumenar 3.0";

// The corpus root of a run, read once.
struct CorpusRoot {
  std::string root;        // backslashes read as '/'; empty without a file
  bool file_found = false;  // whether the root file could be read
};

// Reads the first line of the root file in the working folder. A file that
// is missing, unreadable or empty gives the empty root. Fails, naming the
// file, when the line holds a NUL or another control character (it would
// cut or bend every path) or is too long to be a path; file() is then the
// root file, and what() the reason alone.
Status read_corpus_root(CorpusRoot& root);
// The same, and a note on diagnostics when there is no root file, so that a
// run whose clusters cannot be found says where it looked.
Status read_corpus_root(CorpusRoot& root, Diagnostics& diagnostics);

// root + "Lumenar 3.0/C" + N
std::string cluster_folder(const std::string& root, int32_t N);
// cluster folder + "/CST/Cluster" + N + ".xml"
std::string annotation_path(const std::string& root, int32_t N);
// cluster folder + "/Textos-fonte segmentados/"
std::string segmented_texts_folder(const std::string& root, int32_t N);

}  // namespace tessela

#endif  // TESSELA_CORPUS_CORPUS_H_
