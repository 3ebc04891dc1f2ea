// Reading a cluster's CST annotation file into its graph.
#ifndef TESSELA_CORPUS_ANNOTATION_H_
#define TESSELA_CORPUS_ANNOTATION_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "graph/graph.h"

// The relation types that are counted, in the order of "xrel.txt".
inline constexpr std::array<std::string_view, 14> kCountedRelationTypes = {
    "Elaboration",   "Attribution",           "Subsumption", "Overlap",
    "Identity",      "Equivalence",           "Contradiction",
    "Historical-background", "Follow-up",     "Citation",    "Indirect-speech",
    "Summary",       "Modality",              "Translation"};

using RelationCounts = std::array<int32_t, kCountedRelationTypes.size()>;

// Reads the annotation file at `path`, taking each relation's sentences from
// the segmented texts in `texts_folder`, into `graph`; every TYPE read that is
// one of the counted types adds 1 to `counts`, even on a relation that is
// then refused. A relation that cannot be taken whole (attribute missing
// since the previous "R", bad identifier or number, no such sentence) is
// refused with a warning naming the file, the line and the value, and adds
// nothing. Each segmented text is read at most once per call. False, with
// an error on stderr, when the file is missing, unreadable or not
// well-formed: the graph and counts then hold whatever was read before the
// failure and must not be used.
bool load_annotations(const std::string& path, const std::string& texts_folder,
                      GrafoCST& graph, RelationCounts& counts);

#endif  // TESSELA_CORPUS_ANNOTATION_H_
