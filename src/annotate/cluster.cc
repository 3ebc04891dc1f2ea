/*
 * Turns a folder of segmented texts into relations between sentences of different documents, and
 * those relations into an XML file. The steps run in order: read_cluster_documents gives a list
 * sorted by document number, annotate_documents goes through its sentence pairs with for_each_pair
 * and asks the model about each, and annotation_file_text writes what was found. The steps are
 * tied by position: a relation holds indexes into the document list, so the list must not be
 * reordered or cut between annotating and writing. Sentence numbers count from 1 and include blank
 * lines, so they match the lines of the text.
 */
#include "annotate/cluster.h"

#include <algorithm>
#include <map>

#include "base/codepage.h"
#include "base/strings.h"
#include "files/text_file.h"
#include "text/encoding.h"

namespace tessela {

namespace {

std::string file_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text for an XML attribute value in double quotes.
std::string attribute_text(std::string_view cp1252) {
  // Converts to UTF-8 first and escapes afterwards. The bytes of a multi-byte UTF-8 character are
  // all above 0x7F, so none can be mistaken for one of the four escaped characters.
  std::string out;
  for (char c : cp1252_to_utf8(cp1252)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Accepts ASCII letters, digits and four signs, which is narrower than the name tokens of XML; a
// name with an accented letter is refused here and falls back to the looser CDATA type.
bool is_name_token(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':';
  });
}

void line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

int32_t document_number(std::string_view identifier) {
  size_t end = 1;
  while (end < identifier.size() && identifier[end] >= '0' && identifier[end] <= '9') ++end;
  // Four digits at most, so the sum below cannot overflow. "D1000_a" stops at end = 5 and gives
  // 1000, while "D00012" stops at 6 and gives 0 in spite of its small value.
  if (end == 1 || end > 5) return 0;
  int32_t n = 0;
  for (size_t i = 1; i < end; ++i) n = n * 10 + (identifier[i] - '0');
  return n <= kMaxDocuments ? n : 0;
}

Status read_cluster_documents(const std::string& texts_folder, uint64_t max_bytes,
                              Diagnostics& diagnostics, std::vector<ClusterDocument>& documents) {
  std::vector<std::string> paths;
  if (Status s = list_visible_files(texts_folder, paths); !s.ok()) {
    return s.context("cannot read the segmented texts").in_file(texts_folder);
  }
  // The map sorts by number whatever order the folder listing has, and shows which numbers are
  // taken.
  std::map<int32_t, ClusterDocument> by_number;
  for (const std::string& path : paths) {
    ClusterDocument d;
    d.identifier = file_name(path);
    d.number = document_number(d.identifier);
    if (d.number == 0) {
      diagnostics.warn(quoted_path(path) +
                       ": left out: its name gives no document number from 1 to " +
                       std::to_string(kMaxDocuments) + " (D<k>_...)");
      continue;
    }
    // The first file listed with a number keeps it. This test comes before the read, so a
    // duplicate is never opened and cannot make the call fail.
    if (by_number.count(d.number) != 0) {
      diagnostics.warn(quoted_path(path) + ": left out: document " + std::to_string(d.number) +
                       " is " + quoted_path(by_number[d.number].identifier) + " already");
      continue;
    }
    std::string bytes;
    // An unreadable text ends the whole call, unlike a badly named one; documents is still as the
    // caller passed it, since it is cleared after the loop.
    if (Status s = read_file(path, max_bytes, bytes); !s.ok()) return s.in_file(path);
    decode_text(bytes, TextEncoding::kWindows1252, path, diagnostics);
    const TextLines lines(std::move(bytes));
    // Blank lines are kept as sentences, because dropping one would shift the numbers of those
    // after it.
    for (size_t k = 0; k < lines.count(); ++k) d.sentences.emplace_back(lines.line(k));
    by_number.emplace(d.number, std::move(d));
  }
  documents.clear();
  for (auto& [number, d] : by_number) documents.push_back(std::move(d));
  return Status();
}

void for_each_pair(const std::vector<ClusterDocument>& documents, Profiler& profiler,
                   const PairJudge& judge) {
  // Profiles are made once per sentence, before the pairing, since each sentence meets those of
  // all the other documents.
  std::vector<std::vector<SentenceProfile>> profiles(documents.size());
  for (size_t d = 0; d < documents.size(); ++d) {
    const ClusterDocument& doc = documents[d];
    for (size_t k = 0; k < doc.sentences.size(); ++k) {
      SentenceProfile p = profiler.profile(doc.sentences[k]);
      p.document = doc.number;
      p.sentence = static_cast<int32_t>(k + 1);
      p.position = static_cast<int32_t>(k);
      p.sentences_in_document = static_cast<int32_t>(doc.sentences.size());
      profiles[d].push_back(std::move(p));
    }
  }
  // The features need the pair total of the whole cluster, so it is counted before the first call
  // of judge. Documents with 3, 2 and 4 non-empty sentences give 3*2 + 3*4 + 2*4 = 26.
  std::vector<int64_t> sentences(documents.size(), 0);
  for (size_t d = 0; d < documents.size(); ++d) {
    for (const SentenceProfile& p : profiles[d]) sentences[d] += p.words > 0 ? 1 : 0;
  }
  int64_t pairs = 0;
  for (size_t da = 0; da < documents.size(); ++da) {
    for (size_t db = da + 1; db < documents.size(); ++db) pairs += sentences[da] * sentences[db];
  }
  for (size_t da = 0; da < documents.size(); ++da) {
    for (const SentenceProfile& a : profiles[da]) {
      if (a.words == 0) continue;
      for (size_t db = da + 1; db < documents.size(); ++db) {
        for (const SentenceProfile& b : profiles[db]) {
          if (b.words == 0) continue;
          judge(da, a.sentence, db, b.sentence, pair_features(a, b, pairs));
        }
      }
    }
  }
}

std::vector<ClusterRelation> annotate_documents(const std::vector<ClusterDocument>& documents,
                                                const Model& model, Profiler& profiler) {
  std::vector<ClusterRelation> relations;
  for_each_pair(documents, profiler,
                [&](size_t da, int32_t sa, size_t db, int32_t sb, const PairFeatures& f) {
                  // One pair may yield several relations, or none.
                  for (const PredictedRelation& p : predict(model, f)) {
                    ClusterRelation r;
                    // The pair comes in list order, but a relation may run either way: when a is
                    // not the source, document and sentence are swapped together.
                    r.source = p.a_is_source ? da : db;
                    r.source_sentence = p.a_is_source ? sa : sb;
                    r.target = p.a_is_source ? db : da;
                    r.target_sentence = p.a_is_source ? sb : sa;
                    r.type = std::string(p.type);
                    relations.push_back(std::move(r));
                  }
                });
  return relations;
}

std::string annotation_file_text(const std::vector<ClusterDocument>& documents,
                                 const std::vector<ClusterRelation>& relations,
                                 const std::string& judge) {
  // One type serves all identifiers, so a single name with, say, a space turns both SDID and TDID
  // to CDATA.
  const bool tokens = std::all_of(documents.begin(), documents.end(), [](const ClusterDocument& d) {
    return is_name_token(d.identifier);
  });
  const std::string id_type = tokens ? "NMTOKEN" : "CDATA";
  std::string out;
  line(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(out, "<!DOCTYPE Anotation [");
  line(out, "<!ELEMENT Anotation ( R* ) >");
  line(out, "");
  line(out, "<!ELEMENT R ( RELATION ) >");
  line(out, "<!ATTLIST R SDID " + id_type + " #REQUIRED >");
  line(out, "<!ATTLIST R SSENT NMTOKEN #REQUIRED >");
  line(out, "<!ATTLIST R TDID " + id_type + " #REQUIRED >");
  line(out, "<!ATTLIST R TSENT NMTOKEN #REQUIRED >");
  line(out, "");
  line(out, "<!ELEMENT RELATION EMPTY >");
  // XML requires a #FIXED attribute to have the declared value wherever it appears, so this line
  // and the RELATION elements below must use the same judge text.
  line(out, "<!ATTLIST RELATION JUDGE NMTOKEN #FIXED \"" + attribute_text(judge) + "\" >");
  line(out, "<!ATTLIST RELATION TYPE NMTOKEN #REQUIRED >");
  line(out, "");
  line(out, "] > ");
  line(out, "<Anotation>");
  for (const ClusterRelation& r : relations) {
    line(out, "\t<R SDID=\"" + attribute_text(documents[r.source].identifier) + "\" SSENT=\"" +
                  std::to_string(r.source_sentence) + "\" TDID=\"" +
                  attribute_text(documents[r.target].identifier) + "\" TSENT=\"" +
                  std::to_string(r.target_sentence) + "\">");
    line(out, "\t\t<RELATION TYPE=\"" + attribute_text(r.type) + "\" JUDGE=\"" +
                  attribute_text(judge) + "\"/>");
    line(out, "\t</R>");
  }
  line(out, "</Anotation>");
  return out;
}

}  // namespace tessela
