// The annotation loader under arbitrary bytes, and everything a cluster
// goes through after it. The input is the annotation file of cluster 1,
// read against a fixed folder of segmented texts; a cluster that loads is
// ranked with a fixed operator file, summarised, and written out (into
// memory), and what must hold for every annotation is checked on the way:
// each ranking holds every node once, the annotated summary has a tag line
// for each line of the plain one, and only the 14 counted types are
// counted, each as often as the file names it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "corpus/annotation.h"
#include "files/output.h"
#include "fuzz_util.h"
#include "graph/general_ranking.h"
#include "graph/graph.h"
#include "ranking/preferences.h"
#include "summary/summary.h"
#include "xml/xml.h"

namespace tessela {
namespace {

constexpr int32_t kCluster = 1;
constexpr int32_t kSlots = 5;
constexpr float kRate = 0.3f;

// A preference of every kind of action, and one rule with no condition at
// all (which makes the executor scan every pair); "Redundancy" runs last
// whatever is chosen.
constexpr std::string_view kOperators = R"(<?xml version="1.0" encoding="UTF-8"?>
<Operators>
  <OperatorID OID="Contexto">
    <Rule RUID="1">
      <Condition CID="1"><Direction>None</Direction><Relation>Elaboration</Relation></Condition>
      <Action AID="1"><Type>SOBE</Type><Target>None</Target></Action>
    </Rule>
    <Rule RUID="2">
      <Condition CID="1"><Direction>Esq</Direction><Relation>Follow-up</Relation></Condition>
      <Comparison RID="1">Menor</Comparison>
      <Action AID="1"><Type>TROCA</Type><Target>None</Target></Action>
    </Rule>
  </OperatorID>
  <OperatorID OID="Curtas">
    <Rule RUID="1">
      <Comparison RID="1">Maior</Comparison>
      <Action AID="1"><Type>TROCA</Type><Target>None</Target></Action>
    </Rule>
  </OperatorID>
  <OperatorID OID="Redundancy">
    <Rule RUID="1">
      <Condition CID="1"><Direction>None</Direction><Relation>Identity</Relation></Condition>
      <Action AID="1"><Type>SOME</Type><Target>2</Target></Action>
    </Rule>
    <Rule RUID="2">
      <Condition CID="1"><Direction>Dir</Direction><Relation>Subsumption</Relation></Condition>
      <Condition CID="2"><Direction>None</Direction><Relation>Overlap</Relation></Condition>
      <Comparison RID="1">MaiorIgual</Comparison>
      <Action AID="1"><Type>SOME</Type><Target>1</Target></Action>
    </Rule>
  </OperatorID>
</Operators>
)";

struct Setup {
  std::string annotation;  // where each input is written
  std::string texts;       // the segmented texts, ending in '/'
  std::string output;      // the folder the cluster's files are named in
};

// Texts named as the test fixtures name theirs, so that the fixtures'
// annotation files make good seeds; with CR LF and LF line ends, an empty
// line, a last line without its end, a line holding a lone CR, Windows-1252
// accents, and a folder where a text could be. Document 9 does not exist.
Setup make_cluster() {
  Setup s;
  s.annotation = fuzz::private_path("Cluster1.xml");
  s.texts = fuzz::private_path("texts/");
  s.output = fuzz::private_path("out/");
  fuzz::make_folder(s.texts + "D4_pasta.txt");
  fuzz::put_file(s.texts + "D1_C1_Folha.txt",
                 "Um terremoto atingiu o Chile.\r\nPelo menos 40 mortos.\r\n\r\n"
                 "O presidente falou.\r\nEscolas fechadas.\r\nO \xed"
                 "ndice <maior>.\r\n");
  fuzz::put_file(s.texts + "D2_C1_Estadao.txt",
                 "Um tremor sacudiu o Chile.\nMortos chegam a 40.\n"
                 "\"A ajuda chega\", disse.\nCasas destru\xed"
                 "das.\nAeroporto fechado.\n");
  fuzz::put_file(s.texts + "D3_C1_Jornal.txt.seg",
                 "Terremoto deixa 40 mortos.\nEstado de emerg\xea"
                 "ncia.\n"
                 "Magnitude 7,2.\nR\xe9"
                 "plicas \xe0"
                 " noite.");
  fuzz::put_file(s.texts + "D3_C2_Globo.txt",
                 "Chuvas em S\xe3"
                 "o Paulo.\nTr\xe2"
                 "nsito\r parado.\n");
  fuzz::put_file(s.texts + "D4_C2_Folha.txt", "A cidade alagou.\nCongestionamento.\n");
  fuzz::put_file(s.texts + "D5_C2_Estadao.txt", "Alerta da Defesa Civil.\n");
  // The run reads its operators from the working folder.
  fuzz::put_file(fuzz::private_path("operatorsv.xml"), kOperators);
  return s;
}

const Setup& setup() {
  static const Setup s = make_cluster();
  return s;
}

// How often the file names each counted type in a TYPE attribute, found by
// a reading of its own: what the loader's counts must be.
class TypeTally {
 public:
  void on_start(std::string_view, std::span<const XmlAttribute> attributes, long, bool) {
    for (const XmlAttribute& a : attributes) {
      if (a.name != "TYPE") continue;
      for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
        if (a.value == kCountedRelationTypes[i]) ++counts[i];
      }
    }
  }
  void on_end(std::string_view, long) {}
  void on_text(std::string_view, long) {}
  void on_problem(long, std::string_view) {}

  RelationCounts counts{};
};

void check_graph(const GrafoCST& graph, const RelationCounts& counts) {
  for (size_t d = 0; d < graph.slots(); ++d) {
    for (NodeId id : graph.documentos[d]) {
      const NoSENCST& no = graph.node(id);
      fuzz::check(no.nro_documento == static_cast<int32_t>(d + 1),
                  "a node stands in the list of its document");
      fuzz::check(no.nro_sentenca >= 1, "sentence numbers start at 1");
      fuzz::check(no.sentenca.find('\n') == std::string_view::npos,
                  "a sentence is one line of its text");
    }
  }
  // A relation of a counted type reached the graph only through a TYPE
  // that was counted.
  RelationCounts edges{};
  for (const Edge& e : graph.edges()) {
    for (size_t i = 0; i < kCountedRelationTypes.size(); ++i) {
      if (graph.type_name(e.type) == kCountedRelationTypes[i]) ++edges[i];
    }
  }
  for (size_t i = 0; i < counts.size(); ++i) {
    fuzz::check(edges[i] <= counts[i], "every counted relation in the graph was counted");
  }
}

void check_summary(const GrafoCST& graph, const SummaryOptions& options) {
  const Summary summary = select_summary(graph, graph.ranque, word_budget(graph, kRate), options);
  const std::string annotated = annotated_summary(graph, summary).str();
  const std::string plain = plain_summary(graph, summary).str();
  fuzz::check(fuzz::line_count(plain) == summary.sentences.size(),
              "the plain summary has one line per sentence");
  fuzz::check(fuzz::line_count(annotated) == 2 * fuzz::line_count(plain),
              "the annotated summary has a tag line before each sentence");
  for (const SummarySentence& s : summary.sentences) {
    fuzz::check(s.position < summary.window_end && graph.ranque[s.position] == s.node &&
                    !graph.ranque.node_marked(s.node),
                "a summary sentence is an unmarked entry of the window");
  }
}

}  // namespace
}  // namespace tessela

using namespace tessela;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_folder();
  setup();
  init_xml();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& s = setup();
  fuzz::put_file(s.annotation, data, size);
  Diagnostics diagnostics;
  GrafoCST graph(kCluster, kSlots);
  RelationCounts counts{};
  if (!load_annotations(s.annotation, s.texts, graph, counts, diagnostics).ok()) return 0;

  TypeTally tally;
  fuzz::check(read_xml(s.annotation, XmlParser::kStreaming, handler_for(tally)).ok(),
              "a file that loads reads again");
  fuzz::check(counts == tally.counts,
              "each counted type is counted once per TYPE that names it, and no other");
  check_graph(graph, counts);

  OutputSet out;
  Ranking initial;
  std::vector<OperatorRun> runs;
  Status ranked = ApplyCSmethods(graph, {"Curtas", "Contexto", "General"}, s.output, out,
                                 diagnostics, &runs, &initial);
  fuzz::check(ranked.ok(), "the fixed operator file loads");
  fuzz::check(runs.size() == 3, "the two preferences and Redundancy ran");
  fuzz::check(fuzz::holds_each_node_once(initial, graph.node_count()),
              "the general ranking holds each node once");
  fuzz::check(fuzz::holds_each_node_once(graph.ranque, graph.node_count()),
              "the final ranking holds each node once");

  size_t unmarked = 0;
  for (size_t pos = 0; pos < graph.ranque.size(); ++pos) unmarked += !graph.ranque.marcada(pos);
  fuzz::check(fuzz::line_count(ranking_file(graph, graph.ranque).str()) == 2 * unmarked,
              "the ranking file has an entry line and an empty line per unmarked entry");
  fuzz::check(fuzz::line_count(ranking_file(graph, initial).str()) == 2 * graph.node_count(),
              "the general ranking has no mark");

  check_summary(graph, SummaryOptions{});
  check_summary(graph, SummaryOptions{.fill_budget = true});
  return 0;
}
