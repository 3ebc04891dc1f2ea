#include "explain/dot.h"

#include <algorithm>
#include <vector>

#include "base/codepage.h"
#include "corpus/annotation.h"
#include "explain/record.h"

namespace tessela {

namespace {

// One colour per counted type, in the order of the counts; chosen to stay
// apart from each other and from the grey of removed sentences.
constexpr const char* kColours[kCountedRelationTypes.size()] = {
    "#1f77b4",  // Elaboration
    "#ff7f0e",  // Attribution
    "#2ca02c",  // Subsumption
    "#d62728",  // Overlap
    "#9467bd",  // Identity
    "#8c564b",  // Equivalence
    "#e377c2",  // Contradiction
    "#bcbd22",  // Historical-background
    "#17becf",  // Follow-up
    "#393b79",  // Citation
    "#637939",  // Indirect-speech
    "#8c6d31",  // Summary
    "#843c39",  // Modality
    "#7b4173",  // Translation
};
constexpr char kOtherColour[] = "#7f7f7f";
constexpr char kRemovedColour[] = "#b0b0b0";

// The longest text of a DOT string written whole: Graphviz's scanner
// refuses a quoted string of 16,383 bytes or more.
constexpr size_t kMaxDotText = 16000;

// A DOT string: UTF-8, quotes and backslashes escaped, line ends as
// spaces and other control characters as '?' (Graphviz reads a NUL as the
// end of the file, and an SVG cannot hold them), '&' as "&amp;" (Graphviz
// passes an entity through to the SVG, where "&#60;" would be read as
// '<'). A text longer than kMaxDotText is cut at a character's start,
// with " ..." after it.
std::string dot_string(std::string_view cp1252) {
  std::string out = "\"";
  size_t fits = out.size();  // where the last character that fits ends
  bool cut = false;
  for (char c : cp1252_to_utf8(cp1252)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) {
      if (out.size() - 1 > kMaxDotText) {
        cut = true;
        break;
      }
      fits = out.size();
    }
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n' || c == '\r') c = ' ';
    if (c == '&') {
      out += "&amp;";
      continue;
    }
    out += byte < 32 || byte == 127 ? '?' : c;
  }
  if (cut || out.size() - 1 > kMaxDotText) {
    out.resize(fits);
    out += " ...";
  }
  return out + "\"";
}

std::string opening_words(std::string_view text) {
  size_t end = 0;
  int words = 0;
  while (end != std::string_view::npos && words < 12) {
    end = text.find(' ', end + (words > 0 ? 1 : 0));
    ++words;
  }
  if (end == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, end)) + " ...";
}

}  // namespace

std::string relation_colour(std::string_view type) {
  for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
    if (type == kCountedRelationTypes[i]) return kColours[i];
  }
  return kOtherColour;
}

std::string graph_dot(const GrafoCST& G, const Summary* summary) {
  std::vector<bool> in_summary(G.node_count(), false);
  if (summary) {
    for (const SummarySentence& s : summary->sentences) in_summary[s.node] = true;
  }
  std::string out;
  out += "digraph " + dot_string("C" + std::to_string(G.nro_colecao)) + " {\n";
  out += "  graph [label=" + dot_string("Cluster " + std::to_string(G.nro_colecao)) +
         ", labelloc=t, fontname=\"Helvetica\", rankdir=LR, compound=true];\n";
  out +=
      "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontname=\"Helvetica\", "
      "fontsize=10];\n";
  out += "  edge [arrowsize=0.6];\n";
  for (size_t slot = 0; slot < G.documentos.size(); ++slot) {
    if (G.documentos[slot].empty()) continue;
    const std::string d = "D" + std::to_string(slot + 1);
    out += "  subgraph " + dot_string("cluster_" + d) + " {\n";
    out += "    label=" + dot_string("Document " + std::to_string(slot + 1)) +
           "; style=rounded; color=\"#cccccc\";\n";
    // A document reads as a row, its sentences in text order: invisible
    // edges hold them in line; the relations do not move them.
    std::vector<NodeId> ordered = G.documentos[slot];
    std::sort(ordered.begin(), ordered.end(),
              [&G](NodeId a, NodeId b) { return G.node(a).nro_sentenca < G.node(b).nro_sentenca; });
    for (NodeId id : ordered) {
      const NoSENCST& node = G.node(id);
      const bool removed = G.ranque.node_marked(id);
      std::string attributes = "label=" + dot_string(sentence_name(node)) +
                               ", tooltip=" + dot_string(opening_words(node.sentenca)) +
                               ", id=" + dot_string(sentence_name(node));
      if (in_summary[id]) attributes += ", penwidth=3, fontname=\"Helvetica-Bold\"";
      if (removed) {
        attributes += std::string(", color=\"") + kRemovedColour + "\", fontcolor=\"" +
                      kRemovedColour + "\", style=\"rounded,dashed\"";
      }
      out += "    " + dot_string(sentence_name(node)) + " [" + attributes + "];\n";
    }
    for (size_t k = 1; k < ordered.size(); ++k) {
      out += "    " + dot_string(sentence_name(G.node(ordered[k - 1]))) + " -> " +
             dot_string(sentence_name(G.node(ordered[k]))) + " [style=invis, weight=10];\n";
    }
    out += "  }\n";
  }
  for (const Edge& e : G.edges()) {
    const std::string_view type = G.type_name(e.type);
    out += "  " + dot_string(sentence_name(G.node(e.source))) + " -> " +
           dot_string(sentence_name(G.node(e.target))) + " [color=\"" + relation_colour(type) +
           "\", tooltip=" + dot_string(type) + ", constraint=false" +
           (is_undirected_type(type) ? ", dir=none" : "") + "];\n";
  }
  // The legend: the types this graph uses, each with its colour.
  std::vector<RelationType> used;
  for (const Edge& e : G.edges()) {
    bool seen = false;
    for (RelationType t : used) seen = seen || t == e.type;
    if (!seen) used.push_back(e.type);
  }
  if (!used.empty()) {
    out +=
        "  subgraph \"cluster_legend\" {\n    label=\"Relations\"; style=rounded; "
        "color=\"#cccccc\"; fontsize=10;\n";
    for (RelationType t : used) {
      const std::string_view type = G.type_name(t);
      out += "    " + dot_string("legend " + std::string(type)) + " [label=" + dot_string(type) +
             ", shape=plaintext, style=\"\", fontcolor=\"" + relation_colour(type) + "\"];\n";
    }
    // In one row, as the documents are.
    for (size_t k = 1; k < used.size(); ++k) {
      out += "    " + dot_string("legend " + std::string(G.type_name(used[k - 1]))) + " -> " +
             dot_string("legend " + std::string(G.type_name(used[k]))) + " [style=invis];\n";
    }
    out += "  }\n";
  }
  out += "}\n";
  return out;
}

}  // namespace tessela
