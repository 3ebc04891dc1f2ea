#include "summary/summary.h"

#include <algorithm>
#include <cstdio>

#include "files/text_file.h"

namespace tessela {

namespace {

// One past the last window entry, and the words it counted. The total is
// kept in 64 bits so that no budget, however large, can overflow it.
std::pair<size_t, int64_t> window_of(const GrafoCST& G, const Ranking& ranking, int64_t threshold,
                                     bool fill_budget) {
  int64_t total = 0;
  for (size_t i = 0; i < ranking.size(); ++i) {
    if (fill_budget && ranking.marcada(i)) continue;
    total += G.node(ranking[i]).words();
    if (total > threshold) return {i + 1, total};
  }
  return {ranking.size(), total};
}

// Only a window entry among the partners of entry e can give buscarrel a
// match, so e is asked about those alone, in ranking order: the same notes
// as asking about every window entry, without a cost that grows with the
// square of the window. window_position maps a node to its window
// position + 1 (0: not an unmarked window entry).
std::vector<RelationNote> notes_of(const GrafoCST& G, const Ranking& ranking, size_t e,
                                   const std::vector<uint32_t>& window_position) {
  const NodeId entry = ranking[e];
  std::vector<uint32_t> partners;
  NodeId last = kNoNode;
  for (const Link& link : G.links(entry)) {
    if (link.partner == last) continue;
    last = link.partner;
    const uint32_t p = window_position[link.partner];
    if (p != 0 && p - 1 != e) partners.push_back(p - 1);
  }
  std::sort(partners.begin(), partners.end());
  std::vector<RelationNote> notes;
  for (uint32_t p : partners) {
    const NoSENCST& partner = G.node(ranking[p]);
    std::span<const Link> between = G.links_between(entry, ranking[p]);
    notes.push_back(
        {partner.nro_sentenca, partner.nro_documento, G.type_name(between.front().type)});
  }
  return notes;
}

// The largest double prints as 309 digits, a sign, a point and two
// decimals, so the buffer holds every rate whole.
std::string rate_text(float TC) {
  char text[320];
  std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(TC));
  return text;
}

}  // namespace

Summary select_summary(const GrafoCST& G, const Ranking& ranking, const Budget& budget,
                       const SummaryOptions& options) {
  Summary summary;
  summary.budget = budget;
  summary.threshold = int64_t{budget.words} + 10;
  auto [end, words] = window_of(G, ranking, summary.threshold, options.fill_budget);
  summary.window_end = end;
  summary.window_words = words;
  std::vector<uint32_t> window_position(G.node_count(), 0);
  for (size_t i = 0; i < end; ++i) {
    if (!ranking.marcada(i)) window_position[ranking[i]] = static_cast<uint32_t>(i + 1);
  }
  for (size_t i = 0; i < end; ++i) {
    if (ranking.marcada(i)) continue;
    summary.sentences.push_back({ranking[i], i, notes_of(G, ranking, i, window_position)});
  }
  return summary;
}

std::string tag_line(const GrafoCST& G, const SummarySentence& s) {
  const NoSENCST& node = G.node(s.node);
  std::string line =
      "<S" + std::to_string(node.nro_sentenca) + "_D" + std::to_string(node.nro_documento);
  for (const RelationNote& note : s.notes) {
    line += ":S" + std::to_string(note.sentence) + "_D" + std::to_string(note.document) + "(";
    line += note.type;
    line += ")";
  }
  line += ">";
  return line;
}

std::string annotated_summary_name(int32_t cluster, float TC) {
  return "resCluster" + std::to_string(cluster) + "_TC " + rate_text(TC) + ".txt";
}

std::string plain_summary_name(int32_t cluster, float TC) {
  return "resCluster" + std::to_string(cluster) + "v1._TC" + rate_text(TC) + ".txt";
}

FileContent annotated_summary(const GrafoCST& G, const Summary& summary) {
  FileContent content;
  for (const SummarySentence& s : summary.sentences) {
    content.append(tag_line(G, s));
    content.append("\r\n");
    content.append_kept(G.node(s.node).sentenca);
    content.append("\r\n");
  }
  return content;
}

FileContent plain_summary(const GrafoCST& G, const Summary& summary) {
  FileContent content;
  for (const SummarySentence& s : summary.sentences) {
    content.append_kept(G.node(s.node).sentenca);
    content.append("\r\n");
  }
  return content;
}

Summary resumir(const GrafoCST& G, float TC, const std::string& folder, OutputSet& out,
                const SummaryOptions& options) {
  Summary summary = select_summary(G, G.ranque, word_budget(G, TC), options);
  out.add(folder + annotated_summary_name(G.nro_colecao, TC), annotated_summary(G, summary));
  out.add(folder + plain_summary_name(G.nro_colecao, TC), plain_summary(G, summary));
  return summary;
}

}  // namespace tessela
