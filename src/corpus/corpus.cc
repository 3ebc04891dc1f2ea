#include "corpus/corpus.h"

#include <algorithm>

#include "base/strings.h"
#include "base/text_file.h"

namespace tessela {

namespace {

// Longer than any path the system can open.
constexpr uint64_t kMaxRootBytes = 4096;

}  // namespace

Status read_corpus_root(CorpusRoot& root) {
  root = CorpusRoot();
  std::string line;
  bool opened = false;
  if (Status s = read_first_line(kCorpusRootFile, kMaxRootBytes, line, opened); !s.ok()) {
    // A file that cannot be read gives the empty root; one that can but
    // holds no path is an error.
    if (opened) return s.in_file(kCorpusRootFile);
    return Status();
  }
  root.file_found = true;
  if (has_control_characters(line)) {
    return Status::Error(StatusCode::kMalformed,
                         "the corpus root holds a control character (shown as '?'): " +
                             in_quotes(printable(line)))
        .in_file(kCorpusRootFile);
  }
  std::replace(line.begin(), line.end(), '\\', '/');
  root.root = std::move(line);
  return Status();
}

Status read_corpus_root(CorpusRoot& root, Diagnostics& diagnostics) {
  if (Status s = read_corpus_root(root); !s.ok()) return s;
  if (!root.file_found) {
    diagnostics.note(quoted_path(kCorpusRootFile) +
                     " cannot be read, so corpus paths are taken relative to the working folder");
  }
  return Status();
}

std::string cluster_folder(const std::string& root, int32_t N) {
  return root + kCorpusFolder + "/C" + std::to_string(N);
}

std::string annotation_path(const std::string& root, int32_t N) {
  return cluster_folder(root, N) + "/CST/Cluster" + std::to_string(N) + ".xml";
}

std::string segmented_texts_folder(const std::string& root, int32_t N) {
  return cluster_folder(root, N) + "/Textos-fonte segmentados/";
}

}  // namespace tessela
