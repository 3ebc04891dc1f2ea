#include "report/arcs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "base/codepage.h"
#include "base/strings.h"
#include "corpus/annotation.h"
#include "explain/dot.h"
#include "report/assets.h"
#include "report/charts.h"
#include "report/markup.h"

namespace tessela {

namespace {

// Sizes in CSS pixels. The arcs take the left of the drawing, up to the
// boxes of the sentence names; the squares of the systems follow the
// boxes, then the words.
constexpr int kTop = 4;
constexpr int kHeader = 24;   // a document's name
constexpr int kRow = 18;      // a sentence
constexpr int kGap = 6;       // below a document
constexpr int kAnchor = 430;  // where the arcs meet the boxes
constexpr int kBox = 62;
constexpr int kBoxHeight = 14;
constexpr int kSquare = 9;
constexpr int kSquareStep = 12;
constexpr int kSmallestBulge = 10;
constexpr int kParallelStep = 6;  // between arcs of one pair of sentences
// A little above the average advance of the sans-serif faces at 12px, so
// that the words cut short fit the room kept for them.
constexpr double kCharWidth = 6.9;

struct Row {
  size_t sentence = 0;  // into ArcGraph::sentences
  int y = 0;            // its middle
};

struct Band {
  int32_t document = 0;
  int top = 0;
  int bottom = 0;
  std::vector<Row> rows;
};

// Rows in the order of the documents, then of the sentences.
std::vector<Band> bands_of(const ArcGraph& graph) {
  std::vector<size_t> order(graph.sentences.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&graph](size_t a, size_t b) {
    const ArcSentence& x = graph.sentences[a];
    const ArcSentence& y = graph.sentences[b];
    return std::tie(x.document, x.sentence) < std::tie(y.document, y.sentence);
  });
  std::vector<Band> bands;
  int y = kTop;
  for (size_t k : order) {
    const int32_t document = graph.sentences[k].document;
    if (bands.empty() || bands.back().document != document) {
      if (!bands.empty()) {
        bands.back().bottom = y;
        y += kGap;
      }
      bands.push_back(Band{document, y, 0, {}});
      y += kHeader;
    }
    bands.back().rows.push_back(Row{k, y + kRow / 2});
    y += kRow;
  }
  if (!bands.empty()) bands.back().bottom = y;
  return bands;
}

std::string sentence_label(const ArcSentence& s) {
  return "D" + std::to_string(s.document) + "_S" + std::to_string(s.sentence);
}

// The first characters of a UTF-8 text that fit in width, cut at a space
// when there is one near, with an ellipsis when any is left out.
std::string fitted_words(const std::string& utf8, double width) {
  const size_t room = static_cast<size_t>(std::max(0.0, width / kCharWidth));
  size_t characters = 0, end = 0;
  while (end < utf8.size() && characters < room) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    ++characters;
  }
  if (end >= utf8.size()) return utf8;
  size_t space = utf8.rfind(' ', end);
  if (space != std::string::npos && space + 12 > end) end = space;
  return utf8.substr(0, end) + "\xE2\x80\xA6";
}

int text_x(size_t systems) {
  return kAnchor + kBox + 8 + kSquareStep * static_cast<int>(std::min(systems, kMarkedSystems)) + 6;
}

std::string document_band(const Band& band, size_t systems) {
  std::string out = "<g class=\"document\" data-document=\"" + std::to_string(band.document) +
                    "\">\n<rect class=\"band\" x=\"0\" y=\"" + std::to_string(band.top) +
                    "\" width=\"" + std::to_string(kArcsWidth) + "\" height=\"" +
                    std::to_string(band.bottom - band.top) + "\"/>\n<text class=\"doc\" x=\"" +
                    std::to_string(kAnchor) + "\" y=\"" + std::to_string(band.top + 16) +
                    "\">Document " + std::to_string(band.document) + "</text>\n";
  // Every box of the band in one path, as a drawing has thousands.
  std::string boxes;
  for (const Row& row : band.rows) {
    boxes += "M" + std::to_string(kAnchor) + " " + std::to_string(row.y - kBoxHeight / 2) + "h" +
             std::to_string(kBox) + "v" + std::to_string(kBoxHeight) + "h-" + std::to_string(kBox) +
             "z";
  }
  out += "<path class=\"boxes\" d=\"" + boxes + "\"/>\n";
  // A faint track per system behind its squares, all in one path.
  const int rows_top = band.top + kHeader;
  std::string tracks;
  for (size_t k = 0; k < std::min(systems, kMarkedSystems); ++k) {
    tracks += "M" + std::to_string(kAnchor + kBox + 8 + kSquareStep * static_cast<int>(k)) + " " +
              std::to_string(rows_top + 2) + "h" + std::to_string(kSquare) + "v" +
              std::to_string(band.bottom - rows_top - 4) + "h-" + std::to_string(kSquare) + "z";
  }
  if (!tracks.empty()) out += "<path class=\"track\" d=\"" + tracks + "\"/>\n";
  return out;
}

// The sentence's name in its box, the link target of its id, and its
// words.
std::string sentence_node(const ArcSentence& s, int y, size_t systems, std::string_view id_prefix) {
  const std::string label = sentence_label(s);
  const int x = text_x(systems);
  const std::string baseline = std::to_string(y + 4);
  return "<text class=\"node\" id=\"" + std::string(id_prefix) + label + "\" x=\"" +
         std::to_string(kAnchor + kBox / 2) + "\" y=\"" + baseline + "\">" + label +
         "</text><text x=\"" + std::to_string(x) + "\" y=\"" + baseline + "\">" +
         escaped(fitted_words(cp1252_to_utf8(printable(s.text)), kArcsWidth - x - 6)) + "</text>\n";
}

// One path per system and mark, for every sentence at once.
std::string marks(const ArcGraph& graph, const std::vector<Band>& bands, size_t systems) {
  std::string out;
  for (size_t k = 0; k < std::min(systems, kMarkedSystems); ++k) {
    const int x = kAnchor + kBox + 8 + kSquareStep * static_cast<int>(k);
    std::string taken, removed;
    for (const Band& band : bands) {
      for (const Row& row : band.rows) {
        const std::vector<SentenceMark>& m = graph.sentences[row.sentence].marks;
        const SentenceMark mark = k < m.size() ? m[k] : SentenceMark::kNone;
        const std::string at =
            "M" + std::to_string(x) + " " + std::to_string(row.y - kSquare / 2 - 1);
        if (mark == SentenceMark::kInSummary) taken += at + "h9v9h-9z";
        if (mark == SentenceMark::kRemoved) removed += at + "l9 9m0-9l-9 9";
      }
    }
    const std::string system = " s" + std::to_string(k);
    if (!taken.empty()) out += "<path class=\"taken" + system + "\" d=\"" + taken + "\"/>\n";
    if (!removed.empty()) out += "<path class=\"removed" + system + "\" d=\"" + removed + "\"/>\n";
  }
  return out;
}

struct Arc {
  int y1 = 0, y2 = 0;
  int extra = 0;  // for the later arcs of one pair
  const ArcRelation* relation = nullptr;
};

std::vector<Arc> arcs_of(const ArcGraph& graph, const std::vector<Band>& bands) {
  std::vector<int> y_of(graph.sentences.size(), 0);
  for (const Band& band : bands) {
    for (const Row& row : band.rows) y_of[row.sentence] = row.y;
  }
  std::vector<Arc> arcs;
  std::map<std::pair<size_t, size_t>, int> pairs;
  for (const ArcRelation& r : graph.relations) {
    if (r.source >= graph.sentences.size() || r.target >= graph.sentences.size()) continue;
    const int seen = pairs[std::minmax(r.source, r.target)]++;
    arcs.push_back(Arc{y_of[r.source], y_of[r.target], kParallelStep * seen, &r});
  }
  // The longest first, so that the short ones lie on top.
  std::stable_sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) {
    return std::abs(a.y2 - a.y1) > std::abs(b.y2 - b.y1);
  });
  return arcs;
}

// The curve of an arc, and the arrowhead at its target when it has one.
void add_arc(const Arc& arc, int longest, std::string& curves, std::string& heads) {
  const int span = std::abs(arc.y2 - arc.y1);
  // A cubic curve reaches three quarters of the way to its control points.
  const int room = (kAnchor - 12) * 3 / 4 - kSmallestBulge - kParallelStep * 2;
  // Out to the left as far as the arc is long, the longest to the edge.
  const int reach = longest > 0 ? static_cast<int>(static_cast<int64_t>(room) * span / longest) : 0;
  const int bulge = kSmallestBulge + arc.extra + reach;
  const int out_x = std::max(0, kAnchor - bulge * 4 / 3) - kAnchor;
  int y1 = arc.y1, y2 = arc.y2;
  if (span == 0) {  // a sentence related to itself: a small loop
    y1 -= 4;
    y2 += 4;
  }
  const bool directed = arc.relation->directed;
  // Relative steps after the first point: shorter, as there are many.
  curves += "M" + std::to_string(kAnchor) + " " + std::to_string(y1) + "c" + std::to_string(out_x) +
            " 0 " + std::to_string(out_x) + " " + std::to_string(y2 - y1) + " " +
            (directed ? "-8" : "0") + " " + std::to_string(y2 - y1);
  if (directed) heads += "M" + std::to_string(kAnchor) + " " + std::to_string(y2) + "l-9-4v8z";
}

// The arcs of each type together, in the order of the types' first
// relations: one group each, which the pointer lights up whole and names.
std::string relations(const ArcGraph& graph, const std::vector<Arc>& arcs) {
  const int longest = arcs.empty() ? 0 : std::abs(arcs.front().y2 - arcs.front().y1);
  std::vector<std::string> types;
  std::map<std::string, std::pair<std::string, std::string>> drawn;  // curves, heads
  std::map<std::string, size_t> counts;
  for (const Arc& arc : arcs) {
    const std::string& type = arc.relation->type;
    if (!drawn.count(type)) types.push_back(type);
    auto& [curves, heads] = drawn[type];
    add_arc(arc, longest, curves, heads);
    ++counts[type];
  }
  std::string out;
  for (const ArcRelation& r : graph.relations) {
    auto found = drawn.find(r.type);
    if (found == drawn.end() || found->second.first.empty()) continue;
    const auto& [curves, heads] = found->second;
    out += "<g class=\"rel " + relation_class(r.type) + "\"><title>" + corpus_text(r.type) + ": " +
           std::to_string(counts[r.type]) + (counts[r.type] == 1 ? " relation" : " relations") +
           "</title><path d=\"" + curves + "\"/>" +
           (heads.empty() ? "" : "<path class=\"head\" d=\"" + heads + "\"/>") + "</g>\n";
    found->second.first.clear();  // drawn once
  }
  return out;
}

}  // namespace

std::string relation_class(std::string_view type) {
  for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
    if (type == kCountedRelationTypes[i]) return "t" + std::to_string(i);
  }
  return "tx";
}

std::string arcs_drawing(const ArcGraph& graph, size_t systems, std::string_view id_prefix,
                         std::string_view title) {
  const std::vector<Band> bands = bands_of(graph);
  const int height = (bands.empty() ? kTop : bands.back().bottom) + kTop;
  const std::string h = std::to_string(height);
  const std::string w = std::to_string(kArcsWidth);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"arcs\" width=\"" + w +
                    "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" role=\"img\" aria-label=\"" + escaped(title) + "\">\n<title>" +
                    escaped(title) + "</title>\n";
  for (const Band& band : bands) {
    out += document_band(band, systems);
    for (const Row& row : band.rows) {
      out += sentence_node(graph.sentences[row.sentence], row.y, systems, id_prefix);
    }
    out += "</g>\n";
  }
  out += marks(graph, bands, systems);
  out += relations(graph, arcs_of(graph, bands));
  return out + "</svg>";
}

std::string arcs_style() {
  std::string out(arcs_fixed_style());
  for (size_t i = 0; i <= kCountedRelationTypes.size(); ++i) {
    const bool other = i == kCountedRelationTypes.size();
    const std::string cls = other ? "tx" : "t" + std::to_string(i);
    const std::string colour =
        relation_colour(other ? std::string_view("") : kCountedRelationTypes[i]);
    out += ".arcs ." + cls + " path { stroke: " + colour + "; }\n.arcs ." + cls +
           " path.head { fill: " + colour + "; }\n.key." + cls + " { background: " + colour +
           "; }\n";
  }
  for (size_t k = 0; k < kMarkedSystems; ++k) {
    const std::string s = "s" + std::to_string(k);
    out += ".arcs .taken." + s + " { fill: " + system_colour(k) + "; }\n.arcs .removed." + s +
           " { stroke: " + system_colour(k) + "; }\n.swatch." + s +
           " { background: " + system_colour(k) + "; }\n";
  }
  return out;
}

}  // namespace tessela
