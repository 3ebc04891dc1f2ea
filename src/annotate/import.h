// Raw news articles into the corpus layout: one folder of plain text files
// per cluster becomes the cluster's segmented texts, one sentence a line,
// Windows-1252 and CR LF as the annotated corpora have them.
//
// Threads: functions of their arguments and the file system; distinct
// clusters may be imported from distinct threads.
#ifndef TESSELA_ANNOTATE_IMPORT_H_
#define TESSELA_ANNOTATE_IMPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

// The folder a cluster's articles come from, and its number.
struct ArticleFolder {
  std::string path;  // ends with '/'
  int32_t cluster = 0;
};

// The visible folders of source, each a cluster: a folder named C<N> (no
// leading zero) is cluster N; the others, in name order, take the lowest
// numbers from 1 that no C<N> folder has. Fails, naming source, when it
// cannot be read or holds no folder.
Status plan_import(const std::string& source, std::vector<ArticleFolder>& folders,
                   const FileOps& files = system_files());

enum class ArticleEncoding { kAscii, kUtf8, kWindows1252 };
// "ASCII", "UTF-8", "Windows-1252", as the notes say them.
const char* article_encoding_name(ArticleEncoding encoding);

// Turns an article's bytes into Windows-1252 text: UTF-8 (a leading
// byte-order mark dropped) when they are valid UTF-8, Windows-1252
// otherwise. unmapped counts the characters the code page lacks, made '?'.
// Fails, with the reason, when the bytes are no text (a NUL, another
// control character, UTF-16).
Status decode_article(std::string& bytes, ArticleEncoding& encoding, size_t& unmapped);

// The segmented text's name for the k-th article (from 1) of cluster N,
// made from the article's file name: "D2_C7_folha.txt.seg" for
// "folha.txt"; characters other than ASCII letters, digits and '-' become
// '_', so that the name is a plain name token.
std::string segmented_name(int32_t k, int32_t cluster, std::string_view article_file);

// Imports one cluster under the corpus root (as Corpus_root_folder.txt
// gives it): its articles (the folder's visible files, in name order)
// split into sentences in Lumenar 3.0/C<N>/Textos-fonte segmentados/, and
// the files of its subfolder Sumarios/, when it has one, likewise into
// Sumarios/ (made empty otherwise). Each file's encoding is told on
// diagnostics. Fails, writing nothing, when the cluster already has
// segmented texts, an article cannot be read or is no text, or none has a
// sentence. The texts are written together or not at all, then the
// summaries likewise (a failure there leaves the texts in place).
// The files are written through files.
Status import_cluster(const ArticleFolder& folder, const std::string& root, uint64_t max_bytes,
                      Diagnostics& diagnostics, size_t& sentences,
                      const FileOps& files = system_files());

}  // namespace tessela

#endif  // TESSELA_ANNOTATE_IMPORT_H_
