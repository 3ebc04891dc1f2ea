#include "corpus/corpus.h"

#include <algorithm>
#include <vector>

#include "corpus/text_file.h"

std::string read_corpus_root() {
  std::vector<std::string> lines;
  if (!read_lines("Corpus_root_folder.txt", lines) || lines.empty()) return "";
  std::string root = lines.front();
  std::replace(root.begin(), root.end(), '\\', '/');
  return root;
}

std::string cluster_folder(const std::string& root, int32_t N) {
  return root + "Lumenar 3.0/C" + std::to_string(N);
}

std::string annotation_path(const std::string& root, int32_t N) {
  return cluster_folder(root, N) + "/CST/Cluster" + std::to_string(N) + ".xml";
}

std::string segmented_texts_folder(const std::string& root, int32_t N) {
  return cluster_folder(root, N) + "/Textos-fonte segmentados/";
}
