#include "corpus/corpus.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/strings.h"
#include "base/text_file.h"

namespace tessela {

namespace {

// Longer than any path the system can open.
constexpr uint64_t kMaxRootBytes = 4096;

// N for a folder named C<N>: digits without a leading zero (but "C0").
std::optional<int32_t> cluster_number(const std::string& name) {
  if (name.size() < 2 || name[0] != 'C') return std::nullopt;
  const std::string digits = name.substr(1);
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return parse_int32(digits);
}

}  // namespace

Status read_corpus_root(CorpusRoot& root) {
  root = CorpusRoot();
  std::string line;
  bool opened = false;
  if (Status s = read_first_line(kCorpusRootFile, kMaxRootBytes, line, opened); !s.ok()) {
    // A file that cannot be read gives the empty root; one that can but
    // holds no path is an error.
    if (opened) return s.in_file(kCorpusRootFile);
    root.unread = s.message();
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

std::string cluster_folder(const std::string& root, int32_t N) {
  return root + kCorpusFolder + "/C" + std::to_string(N);
}

std::string annotation_path(const std::string& root, int32_t N) {
  return cluster_folder(root, N) + "/CST/Cluster" + std::to_string(N) + ".xml";
}

std::string segmented_texts_folder(const std::string& root, int32_t N) {
  return cluster_folder(root, N) + "/Textos-fonte segmentados/";
}

Status list_clusters(const std::string& root, std::vector<int32_t>& clusters) {
  const std::string folder = root + kCorpusFolder;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return Status::Error(quoted_path(folder) + ": cannot read the corpus folder: " +
                         std::strerror(errno));
  }
  std::vector<int32_t> found;
  while (dirent* entry = ::readdir(dir)) {
    std::optional<int32_t> n = cluster_number(entry->d_name);
    struct stat info;
    if (n && ::stat(annotation_path(root, *n).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      found.push_back(*n);
    }
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  clusters.insert(clusters.end(), found.begin(), found.end());
  return Status();
}

int64_t run_cluster_count(int32_t first, int32_t last, const std::vector<int32_t>& listed) {
  if (!listed.empty()) return static_cast<int64_t>(listed.size());
  return first > last ? 0 : int64_t{last} - first + 1;
}

int32_t run_cluster_at(int32_t first, const std::vector<int32_t>& listed, int64_t i) {
  if (!listed.empty()) return listed[static_cast<size_t>(i)];
  return static_cast<int32_t>(first + i);
}

}  // namespace tessela
