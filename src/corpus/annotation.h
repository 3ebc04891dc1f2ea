// Reading a cluster's CST annotation file into its graph.
//
// Threads: load_annotations uses only what it is given (and the XML reader,
// once init_xml() has run); distinct graphs may be loaded on distinct
// threads at once.
#ifndef TESSELA_CORPUS_ANNOTATION_H_
#define TESSELA_CORPUS_ANNOTATION_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/text_file.h"
#include "graph/graph.h"
#include "graph/relation_types.h"
#include "text/encoding.h"

namespace tessela {

// The names of the relation types that are counted, in the order of
// "xrel.txt" (graph/relation_types.h).
inline constexpr std::array<std::string_view, kRelationTypes.size()> kCountedRelationTypes = [] {
  std::array<std::string_view, kRelationTypes.size()> names;
  for (size_t i = 0; i < names.size(); ++i) names[i] = kRelationTypes[i].name;
  return names;
}();

using RelationCounts = std::array<int32_t, kCountedRelationTypes.size()>;

// The counted type that name differs from only in letter case, spaces,
// hyphens or underscores ("overlap", "Follow up" and "Indirect_Speech" for
// "Overlap", "Follow-up" and "Indirect-speech"), as an index into
// kCountedRelationTypes; nullopt for a counted type itself and for any
// other name.
std::optional<size_t> resembled_counted_type(std::string_view name);

// How many relations ("R" elements) a file held, and how many of them
// reached the graph.
struct AnnotationTally {
  size_t relations = 0;
  size_t taken = 0;
  // The SHA-256 of the annotation file's bytes, hashed as the reading that
  // holds read them; empty without AnnotationOptions::hash_annotation, or
  // when that reading failed or was libxml2's pull reader, which reads the
  // file itself.
  std::string sha256;
};

struct AnnotationOptions {
  // Segmented texts larger than this are refused with their size.
  uint64_t max_text_bytes = kDefaultMaxInputBytes;
  // Read a TYPE spelt otherwise than a counted type (resembled_counted_type)
  // as that type, for the counts and in the graph.
  bool canonical_types = false;
  // The encoding of the segmented texts (decode_text, which also tells
  // what in a text does not fit, once per text).
  TextEncoding encoding = TextEncoding::kWindows1252;
  // What the annotation file (but by libxml2's pull reader, which opens it
  // itself) and the segmented texts are read through.
  const FileOps* files = &system_files();
  // The segmented texts already read (read_visible_files of the texts
  // folder): a text found here by its path is taken from here, with the
  // outcome of that reading, instead of being read again. Null: every text
  // is read from its file.
  const std::vector<FolderFile>* texts_read = nullptr;
  // Hash the annotation file as it is read (AnnotationTally::sha256): what
  // a run that records its inputs asks for, and only it, since hashing
  // costs as much as the reading.
  bool hash_annotation = false;
};

// Reads the annotation file at path into graph, taking each relation's
// sentences from the segmented texts in texts_folder (each read at most
// once; the graph keeps the texts its nodes use).
//
// Every TYPE read that is one of the counted types adds 1 to counts, even
// on a relation that is then refused; another type is warned about once per
// file and its relations are kept. A type spelt otherwise than a counted
// one is warned about at the end of the file, with how many relations it
// names, the counted type and that rules naming that type do not match it;
// with canonical_types it is counted and stored as that type instead, and
// a note says so. A relation that cannot be taken whole
// (an attribute missing since the previous "R", a bad identifier or number,
// no such sentence, a value that libxml2 had to cut) is refused with a
// warning naming the file, the line and the value, and adds nothing; a text
// that cannot be read is reported once, with the number of relations it
// cost.
//
// Fails, with the file and the line in the message, when the file is
// missing, unreadable or not well-formed (read_xml's code and line, file()
// the path), and when the machine failed to read a segmented text (code
// kMachine: no descriptors left, no memory, an I/O error), which says
// nothing of the text. The graph and the counts then hold what was read
// before the failure and must not be used. tally, when given, tells how
// many relations the file held and how many the graph took.
Status load_annotations(const std::string& path, const std::string& texts_folder, GrafoCST& graph,
                        RelationCounts& counts, Diagnostics& diagnostics,
                        const AnnotationOptions& options = {}, AnnotationTally* tally = nullptr);

}  // namespace tessela

#endif  // TESSELA_CORPUS_ANNOTATION_H_
