// One cluster's segmented texts as the annotator reads them, the pairs of
// sentences of different documents it judges, and the relations it finds.
//
// Threads: functions of their arguments; a Profiler serves one thread.
#ifndef TESSELA_ANNOTATE_CLUSTER_H_
#define TESSELA_ANNOTATE_CLUSTER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "annotate/features.h"
#include "annotate/model.h"
#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

struct ClusterDocument {
  std::string identifier;              // the file name, as the annotation names it
  int32_t number = 0;                  // the digits after its first character
  std::vector<std::string> sentences;  // line k + 1 is sentences[k]
};

// The most documents a cluster may have: as many as tessela-batch --slots
// takes.
inline constexpr int32_t kMaxDocuments = 1000;

// The document number an identifier gives: the digits after its first
// character, up to the first other character ("D12_C3_x.txt" gives 12);
// 0 when there are none or it is above kMaxDocuments.
int32_t document_number(std::string_view identifier);

// Reads every visible file of texts_folder (which ends with '/') that
// names a document number from 1 to kMaxDocuments, in the order of the numbers; a file that names
// none, or the number of another, is warned about and left out. Fails,
// with the reason and the path, when the folder or a text cannot be read.
Status read_cluster_documents(const std::string& texts_folder, uint64_t max_bytes,
                              Diagnostics& diagnostics, std::vector<ClusterDocument>& documents);

// One relation between sentences of two documents.
struct ClusterRelation {
  size_t source = 0;            // index into the documents
  int32_t source_sentence = 0;  // from 1
  size_t target = 0;
  int32_t target_sentence = 0;
  std::string type;
  bool operator==(const ClusterRelation&) const = default;
};

// Calls judge for every pair of non-empty sentences of two documents: a in
// the document listed first, in document, then sentence order.
using PairJudge = std::function<void(size_t doc_a, int32_t sentence_a, size_t doc_b,
                                     int32_t sentence_b, const PairFeatures& features)>;
void for_each_pair(const std::vector<ClusterDocument>& documents, Profiler& profiler,
                   const PairJudge& judge);

// The relations the model finds between the documents' sentences, each
// from its source to its target, in the order of the pairs.
std::vector<ClusterRelation> annotate_documents(const std::vector<ClusterDocument>& documents,
                                                const Model& model, Profiler& profiler);

// The annotation file of the relations, in the form the annotated corpora
// have: UTF-8, CR LF, a document type that declares its elements, and one
// R element a relation with a RELATION child giving its TYPE and the
// JUDGE (a name token such as "tessela-annotate-1.2.0").
std::string annotation_file_text(const std::vector<ClusterDocument>& documents,
                                 const std::vector<ClusterRelation>& relations,
                                 const std::string& judge);

}  // namespace tessela

#endif  // TESSELA_ANNOTATE_CLUSTER_H_
