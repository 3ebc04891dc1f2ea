/*
 * Turns folders of raw news articles into the corpus's segmented texts. plan_import() gives each
 * folder a cluster number; import_cluster() takes one such folder and passes its files through
 * segment_file(), which reads a file, has decode_article() make it Windows-1252 in place and
 * splits that into lines. Texts and summaries gather in two OutputSets, and write_files() runs
 * only once the files of both have been read and decoded, so a bad article or summary stops the
 * import before anything is written.
 */
#include "annotate/import.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "annotate/splitter.h"
#include "base/codepage.h"
#include "base/strings.h"
#include "corpus/corpus.h"
#include "files/output.h"
#include "files/text_file.h"

namespace tessela {

namespace {

// The documents of a cluster the console reads.
constexpr int32_t kConsoleSlots = 5;

// The number N of a folder named C<N>, or 0.
int32_t cluster_named(std::string_view name) {
  // At most nine digits follow the 'C', so n cannot overflow. "C0" and "C07" give 0, which is free
  // to mean "no number" because no cluster has it.
  if (name.size() < 2 || name.size() > 10 || name[0] != 'C' || name[1] == '0') return 0;
  int64_t n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

// Appends to names. The path must end with '/', since entry names are joined to it as they are.
Status list_folders(const std::string& path, std::vector<std::string>& names,
                    const FileOps& files) {
  std::vector<FolderEntry> entries;
  if (list_folder_at(AT_FDCWD, path.c_str(), files, entries) != 0) {
    return Status::Error(StatusCode::kCannotOpen, std::strerror(errno));
  }
  for (const FolderEntry& entry : entries) {
    if (entry.name[0] == '.') continue;
    struct stat st {};
    // An entry whose stat fails is passed over like a plain file, not reported as an error.
    if (files.stat(AT_FDCWD, (path + entry.name).c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode)) {
      names.push_back(entry.name);
    }
  }
  // Byte order, so "C10" comes before "C2"; plan_import() numbers the unnumbered folders in this
  // order, which keeps the numbers the same from run to run.
  std::sort(names.begin(), names.end());
  return Status();
}

std::string with_slash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string file_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The sentences of one article file, as lines of a segmented text.
Status segment_file(const std::string& path, uint64_t max_bytes, Diagnostics& diagnostics,
                    const FileOps& files, std::string& content, size_t& sentences) {
  std::string bytes;
  if (Status s = read_file(path, max_bytes, bytes, files); !s.ok()) {
    return s.context("cannot be read").in_file(path);
  }
  // Decoding has to come before the split: it rewrites bytes as the Windows-1252 text that
  // split_article() is given.
  ArticleEncoding encoding = ArticleEncoding::kAscii;
  size_t unmapped = 0;
  if (Status s = decode_article(bytes, encoding, unmapped); !s.ok()) {
    return s.context("is no text").in_file(path);
  }
  diagnostics.note(quoted_path(path) + ": read as " + article_encoding_name(encoding));
  if (unmapped > 0) {
    diagnostics.warn(quoted_path(path) + ": " + count_of(unmapped, "character") +
                     " that Windows-1252 lacks written as '?'");
  }
  // Reset only here, so a file that fails leaves content and sentences as they were. A file
  // without sentences still succeeds, with sentences 0, and the caller decides what that means.
  content.clear();
  sentences = 0;
  for (const std::string& sentence : split_article(bytes)) {
    append_line(content, sentence);
    ++sentences;
  }
  return Status();
}

// Makes the folder, recovers it and then commits the set. An empty set returns after the first two
// steps, which is how a cluster without summaries still gets its folder.
Status write_files(const std::string& folder_path, OutputSet& set, Diagnostics& diagnostics,
                   const FileOps& files) {
  if (make_folders(folder_path, files) != 0) {
    return Status::Error(StatusCode::kCannotOpen,
                         "cannot make the folder: " + std::string(std::strerror(errno)))
        .in_file(folder_path);
  }
  OutputFolder folder;
  if (Status s = OutputFolder::open_given(folder_path, files, folder); !s.ok()) return s;
  if (Status s = folder.recover(diagnostics); !s.ok()) return s;
  if (set.empty()) return Status();
  if (!set.commit(diagnostics, folder)) {
    return Status::Error("the files could not be written").in_file(folder_path);
  }
  return Status();
}

// A folder that cannot be listed, such as one not made yet, counts as holding nothing, so a
// cluster's first import can go ahead.
bool holds_files(const std::string& folder, const FileOps& files) {
  std::vector<std::string> paths;
  return list_visible_files(folder, paths, files).ok() && !paths.empty();
}

}  // namespace

Status plan_import(const std::string& source, std::vector<ArticleFolder>& folders,
                   const FileOps& files) {
  const std::string root = with_slash(source);
  std::vector<std::string> names;
  if (Status s = list_folders(root, names, files); !s.ok()) {
    return s.context("cannot read the articles' folder").in_file(source);
  }
  if (names.empty()) {
    return Status::Error(quoted_path(source) +
                         ": holds no folder: each cluster's articles go in a folder of their own");
  }
  // The C<N> numbers are all gathered before any other folder gets one; numbering in a single pass
  // could hand out a number that a later C<N> folder owns.
  std::set<int32_t> taken;
  for (const std::string& name : names) {
    if (int32_t n = cluster_named(name)) taken.insert(n);
  }
  folders.clear();
  int32_t next = 1;
  for (const std::string& name : names) {
    ArticleFolder f;
    f.path = root + name + "/";
    f.cluster = cluster_named(name);
    // With C1, C3, esporte and mundo, esporte takes 2; next is then 3, which is taken, so mundo
    // takes 4. As next moves past each number it gives, taken needn't record them.
    if (f.cluster == 0) {
      while (taken.count(next) != 0) ++next;
      f.cluster = next++;
    }
    folders.push_back(std::move(f));
  }
  std::sort(folders.begin(), folders.end(),
            [](const ArticleFolder& a, const ArticleFolder& b) { return a.cluster < b.cluster; });
  return Status();
}

const char* article_encoding_name(ArticleEncoding encoding) {
  switch (encoding) {
    case ArticleEncoding::kAscii: return "ASCII";
    case ArticleEncoding::kUtf8: return "UTF-8";
    case ArticleEncoding::kWindows1252: return "Windows-1252";
  }
  return "";
}

Status decode_article(std::string& bytes, ArticleEncoding& encoding, size_t& unmapped) {
  unmapped = 0;
  // Tested first because FF FE are also two valid Windows-1252 letters, so the mark would
  // otherwise pass as text.
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    return Status::Error("it is UTF-16: save it as UTF-8 or Windows-1252");
  }
  // A byte-order mark says UTF-8 even when the rest is plain ASCII.
  const bool marked = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
  if (marked) bytes.erase(0, 3);
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Plain ASCII without a mark is valid UTF-8 too, but is left to the other branch to be told as
  // ASCII. Marked bytes that are not valid UTF-8 also go there and are taken as Windows-1252,
  // their mark already dropped.
  if ((marked || !ascii) && is_valid_utf8(bytes)) {
    encoding = ArticleEncoding::kUtf8;
    std::string text;
    for (size_t i = 0; i < bytes.size();) {
      const size_t n = utf8_sequence(bytes, i);
      const std::string_view sequence(bytes.data() + i, n);
      const std::string converted = utf8_to_cp1252(sequence);
      if (converted == "?" && sequence != "?") ++unmapped;
      text += converted;
      i += n;
    }
    bytes = std::move(text);
  } else {
    encoding = ascii ? ArticleEncoding::kAscii : ArticleEncoding::kWindows1252;
  }
  // Checks the converted bytes, whichever branch made them. On failure bytes may already have been
  // changed.
  if (std::string why = not_cp1252_text(bytes); !why.empty()) return Status::Error(why);
  return Status();
}

std::string segmented_name(int32_t k, int32_t cluster, std::string_view article_file) {
  std::string stem(article_file);
  // Drops the last extension alone: "a.b.txt" gives "a_b". A name whose only dot comes first keeps
  // its text, so ".txt" gives "_txt".
  if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  for (char& c : stem) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    // Works on bytes, so a UTF-8 letter outside ASCII becomes one '_' per byte: "ação" gives
    // "a____o".
    if (!plain) c = '_';
  }
  if (stem.empty()) stem = "texto";
  return "D" + std::to_string(k) + "_C" + std::to_string(cluster) + "_" + stem + ".txt.seg";
}

Status import_cluster(const ArticleFolder& folder, const std::string& root, uint64_t max_bytes,
                      Diagnostics& diagnostics, size_t& sentences, const FileOps& files) {
  sentences = 0;
  const std::string texts_folder = segmented_texts_folder(root, folder.cluster);
  // Comes before any article is read, so a cluster already imported is refused without touching
  // its texts.
  if (holds_files(texts_folder, files)) {
    return Status::Error(quoted_path(texts_folder) +
                         ": holds segmented texts already; nothing is imported into it");
  }
  std::vector<std::string> articles;
  if (Status s = list_visible_files(folder.path, articles, files); !s.ok()) {
    return s.context("cannot read the articles").in_file(folder.path);
  }
  OutputSet texts;
  int32_t k = 0;
  for (const std::string& path : articles) {
    std::string content;
    size_t n = 0;
    if (Status s = segment_file(path, max_bytes, diagnostics, files, content, n); !s.ok()) return s;
    if (n == 0) {
      diagnostics.warn(quoted_path(path) + ": left out: it holds no sentence");
      continue;
    }
    // k rises only for articles that are kept, so the numbers have no gaps: if the second of three
    // is empty, the others are D1 and D2. The number also keeps apart names that become equal,
    // such as "a b.txt" and "a_b.txt".
    texts.add(texts_folder + segmented_name(++k, folder.cluster, file_name(path)),
              std::move(content));
    sentences += n;
  }
  if (k == 0) {
    return Status::Error(quoted_path(folder.path) + ": holds no article with a sentence");
  }
  if (k > kConsoleSlots) {
    diagnostics.warn(quoted_path(folder.path) + ": " + count_of(static_cast<size_t>(k), "article") +
                     ": the console reads documents 1 to " + std::to_string(kConsoleSlots) +
                     " alone; tessela-batch --slots " + std::to_string(k) + " reads them all");
  }
  const std::string summaries_source = folder.path + kSummariesFolder + "/";
  const std::string summaries_folder =
      cluster_folder(root, folder.cluster) + "/" + kSummariesFolder + "/";
  OutputSet summaries;
  std::vector<std::string> summary_files;
  // A missing subfolder is no error: the set stays empty. Summaries do not add to sentences, and
  // one without a sentence is kept as an empty text, unlike an article.
  if (list_visible_files(summaries_source, summary_files, files).ok()) {
    for (const std::string& path : summary_files) {
      std::string content;
      size_t n = 0;
      if (Status s = segment_file(path, max_bytes, diagnostics, files, content, n); !s.ok())
        return s;
      // The 0 is a placeholder: the "D0_" it makes is cut off again at the first '_', which leaves
      // the cluster number and the cleaned name.
      std::string name = segmented_name(0, folder.cluster, file_name(path));
      name = name.substr(name.find('_') + 1);  // "C7_name.txt.seg"
      summaries.add(summaries_folder + name, std::move(content));
    }
  }
  if (Status s = write_files(texts_folder, texts, diagnostics, files); !s.ok()) return s;
  return write_files(summaries_folder, summaries, diagnostics, files);
}

}  // namespace tessela
