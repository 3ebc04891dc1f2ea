// A cluster's CST graph as the report draws it, laid out here rather than
// by Graphviz: every sentence on a row of its own, the documents one below
// the other in numeric order and each one's sentences in text order, with
// the sentence's opening words beside its name; every relation an arc on
// the left, from one row to the other, as wide as it is long, coloured by
// its type, with an arrowhead at its target when its type is directed.
// Beside each sentence, one small square per system: filled in the
// system's colour when its summary takes the sentence, a cross when its
// preferences removed it.
//
// The layout is a few arithmetic steps per sentence and relation: the same
// graph always gives the same bytes, in microseconds, however dense it is,
// and its width never changes (kArcsWidth), so that it fits the page; a
// larger graph only grows taller.
//
// The drawing uses the classes of arcs_style(), which the page holds once.
// It is made of few elements (the boxes of a document in one path, the
// arcs of a relation type in another), as a page holds thousands of
// sentences and relations and a browser builds each element it reads.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_REPORT_ARCS_H_
#define TESSELA_REPORT_ARCS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessela {

// The drawing's width in CSS pixels.
inline constexpr int kArcsWidth = 1230;
// The systems that get a square of their own; further ones are not marked.
inline constexpr size_t kMarkedSystems = 8;

enum class SentenceMark : uint8_t { kNone, kInSummary, kRemoved };

struct ArcSentence {
  int32_t document = 0;             // from 1
  int32_t sentence = 0;             // from 1, within its document
  std::string text;                 // Windows-1252
  std::vector<SentenceMark> marks;  // by system; fewer than the systems: kNone
};

struct ArcRelation {
  size_t source = 0;  // indexes into ArcGraph::sentences
  size_t target = 0;
  std::string type;  // Windows-1252
  bool directed = true;
};

struct ArcGraph {
  std::vector<ArcSentence> sentences;  // in any order, each (document, sentence) once
  std::vector<ArcRelation> relations;  // a relation naming no sentence is not drawn
};

// The <svg> element of graph, with every id prefixed by id_prefix: the
// name of sentence D<d>_S<s> is the text "<prefix>D<d>_S<s>" of class
// "node", inside the group of class "document" and data-document "<d>" of
// its document; the relations of each type are one group of class "rel"
// (and the type's class), titled with the type and their number, whose
// pointer lights them up together. systems is the number of squares per
// sentence (at most kMarkedSystems are drawn). title names the drawing
// for screen readers (UTF-8).
std::string arcs_drawing(const ArcGraph& graph, size_t systems, std::string_view id_prefix,
                         std::string_view title);

// The class of a relation type's colour: "t<i>" for the i-th counted type,
// "tx" for any other.
std::string relation_class(std::string_view type);

// The style sheet of every drawing: relation colours by type, the
// systems' colours, the boxes and the words; and the same colours for the
// rest of the page: a "key" of class relation_class(type) and a "swatch"
// of class "s<k>" for system k.
std::string arcs_style();

}  // namespace tessela

#endif  // TESSELA_REPORT_ARCS_H_
