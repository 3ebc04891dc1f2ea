// Where the corpus lies and how every path into it is built.
//
// Paths are plain concatenations: the root is used as it stands, with no
// separator added after it, so a usable root line ends with '/'.
#ifndef TESSELA_CORPUS_CORPUS_H_
#define TESSELA_CORPUS_CORPUS_H_

#include <cstdint>
#include <string>

// The first line of "Corpus_root_folder.txt" in the working folder, with
// every backslash turned into '/'; empty when the file cannot be read.
std::string read_corpus_root();

// root + "Lumenar 3.0/C" + N
std::string cluster_folder(const std::string& root, int32_t N);
// cluster folder + "/CST/Cluster" + N + ".xml"
std::string annotation_path(const std::string& root, int32_t N);
// cluster folder + "/Textos-fonte segmentados/"
std::string segmented_texts_folder(const std::string& root, int32_t N);

#endif  // TESSELA_CORPUS_CORPUS_H_
