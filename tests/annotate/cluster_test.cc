/*
 * Checks the path from a cluster's texts to its annotation file and back, and the features and
 * models that propose the relations in between. The annotation tests write the texts, produce the
 * XML from the same documents and have load_annotations read it into a graph, whose edges are then
 * compared with the relations put in. Pairs, features and predictions are tested on values in
 * memory. Each test that writes files makes its TempDir first and uses relative paths after it.
 * Portuguese letters beyond ASCII are given as single Windows-1252 bytes, such as \xEA.
 */
#include "annotate/cluster.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "annotate/model.h"
#include "base/diagnostics.h"
#include "corpus/annotation.h"
#include "files/text_file.h"
#include "graph/graph.h"
#include "test_util.h"

namespace tessela {
namespace {

// Ends in a slash because file names are appended to it directly; write_texts and the loader must
// be given the same folder.
const std::string kTexts = "corpus/Lumenar 3.0/C4/Textos-fonte segmentados/";

// The numbers 1, 2 and 12 differ from the positions 0, 1 and 2, so a mix-up of the two shows in
// the results. The second identifier has spaces and an ampersand, which the XML has to escape.
std::vector<ClusterDocument> documents() {
  return {{"D1_C4_Folha.txt.seg", 1, {"Choveu.", "O rio subiu.", "A ponte caiu."}},
          {"D2_C4_Gazeta & Cia.txt", 2, {"Choveu muito.", "A ponte caiu."}},
          {"D12_C4_x.txt.seg", 12, {"Nada."}}};
}

// Writes one sentence to a line under the document's identifier, so a sentence's number is that of
// its line. To be called before loaded(), which points the loader at this folder.
void write_texts(const std::vector<ClusterDocument>& docs) {
  for (const ClusterDocument& d : docs) {
    std::string content;
    for (const std::string& s : d.sentences) append_line(content, s);
    test::write_file(kTexts + d.identifier, content);
  }
}

using Seen = std::tuple<int32_t, int32_t, int32_t, int32_t, std::string>;

// The relations of a file as the summarizer's loader reads them.
std::vector<Seen> loaded(const std::string& path, Diagnostics& diagnostics) {
  // Edges hold node handles; the document and sentence numbers are looked up in the nodes below.
  GrafoCST graph(4, 12);
  RelationCounts counts{};
  // EXPECT and not ASSERT, which needs a function returning void. A failed load is recorded as a
  // failure, and the edges read so far are still returned.
  EXPECT_TRUE(load_annotations(path, kTexts, graph, counts, diagnostics).ok());
  std::vector<Seen> seen;
  for (const Edge& e : graph.edges()) {
    const NoSENCST& a = graph.node(e.source);
    const NoSENCST& b = graph.node(e.target);
    seen.emplace_back(a.nro_documento, a.nro_sentenca, b.nro_documento, b.nro_sentenca,
                      std::string(graph.type_name(e.type)));
  }
  return seen;
}

// A relation names its documents by position from 0 and its sentences from 1, while the loader
// answers with document numbers. So {2, 1, 0, 2} comes back as {12, 1, 1, 2}: position 2 holds
// document 12, position 0 document 1.
TEST(AnnotationFile, IsReadBackByTheLoaderToTheSameRelations) {
  test::TempDir dir;
  const std::vector<ClusterDocument> docs = documents();
  write_texts(docs);
  const std::vector<ClusterRelation> relations = {
      {1, 2, 0, 3, "Identity"},    {0, 1, 1, 1, "Subsumption"}, {2, 1, 0, 2, "Follow-up"},
      {1, 1, 0, 1, "Elaboration"}, {0, 3, 1, 2, "Overlap"},     {1, 2, 2, 1, "Indirect-speech"}};
  // The last argument is the judge's name, found again below in the JUDGE attribute.
  const std::string text = annotation_file_text(docs, relations, "tessela-annotate-9.9");
  test::write_file("Cluster4.xml", text);
  Diagnostics diagnostics;
  const std::vector<Seen> seen = loaded("Cluster4.xml", diagnostics);
  // Compared as vectors, so the order counts too: the edges must come in the order in which the
  // relations were given.
  EXPECT_EQ(seen, (std::vector<Seen>{{2, 2, 1, 3, "Identity"},
                                     {1, 1, 2, 1, "Subsumption"},
                                     {12, 1, 1, 2, "Follow-up"},
                                     {2, 1, 1, 1, "Elaboration"},
                                     {1, 3, 2, 2, "Overlap"},
                                     {2, 2, 12, 1, "Indirect-speech"}}));
  // Loading must succeed without a single message, not merely succeed.
  EXPECT_EQ(diagnostics.text(), "");
  // The corpus's form: CR LF, the internal document type, the judge.
  EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE Anotation [\r\n"),
            0u);
  // Relation {1, 2, 0, 3} as written: the source is document 2, sentence 2, the target document 1,
  // sentence 3. The ampersand of the file name has become an entity.
  EXPECT_NE(text.find("\t<R SDID=\"D2_C4_Gazeta &amp; Cia.txt\" SSENT=\"2\" "
                      "TDID=\"D1_C4_Folha.txt.seg\" TSENT=\"3\">\r\n"
                      "\t\t<RELATION TYPE=\"Identity\" JUDGE=\"tessela-annotate-9.9\"/>\r\n"
                      "\t</R>\r\n"),
            std::string::npos);
  // An identifier that is no name token is declared as character data.
  EXPECT_NE(text.find("<!ATTLIST R SDID CDATA #REQUIRED >"), std::string::npos);
}

// An empty list of relations must still give a file that loads; loaded() itself checks the status,
// so an empty result from a failed load does not pass.
TEST(AnnotationFile, WithoutRelationsIsStillReadable) {
  test::TempDir dir;
  const std::vector<ClusterDocument> docs = documents();
  write_texts(docs);
  test::write_file("Cluster4.xml", annotation_file_text(docs, {}, "j"));
  Diagnostics diagnostics;
  EXPECT_TRUE(loaded("Cluster4.xml", diagnostics).empty());
}

TEST(Cluster, ReadsTheDocumentsInTheOrderOfTheirNumbers) {
  test::TempDir dir;
  // Number order differs from name order here: "D10" sorts before "D2" as text, yet document 2
  // must come first.
  test::write_file(kTexts + "D10_C4_b.txt", "Dez.\r\n");
  test::write_file(kTexts + "D2_C4_a.txt", "Dois.\r\n\r\nTr\xEAs.\r\n");
  test::write_file(kTexts + "notas.txt", "Sem n\xFAmero.\n");
  test::write_file(kTexts + "D2_C4_c.txt", "Outro dois.\n");
  Diagnostics diagnostics;
  std::vector<ClusterDocument> docs;
  ASSERT_TRUE(read_cluster_documents(kTexts, 1 << 20, diagnostics, docs).ok());
  // Four files give two documents: "notas.txt" has no number and "D2_C4_c.txt" repeats number 2.
  // Each of them costs one of the two warnings expected below.
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].identifier, "D2_C4_a.txt");
  // The blank line is kept as an empty sentence, so the third line is still sentence 3.
  EXPECT_EQ(docs[0].sentences, (std::vector<std::string>{"Dois.", "", "Tr\xEAs."}));
  EXPECT_EQ(docs[1].number, 10);
  EXPECT_EQ(diagnostics.warnings(), 2);
  // 0 stands for no usable number. 1000 is the highest accepted and 1001 already gives 0; eleven
  // digits, too many for 32 bits, must give 0 as well and not a wrapped value.
  EXPECT_EQ(document_number("D12_C3_x"), 12);
  EXPECT_EQ(document_number("Dx_C3"), 0);
  EXPECT_EQ(document_number("D1000_C3"), 1000);
  EXPECT_EQ(document_number("D1001_C3"), 0);
  EXPECT_EQ(document_number("D12345678901_C3"), 0);
}

TEST(Cluster, JudgesEveryPairOfSentencesOfTwoDocumentsOnce) {
  std::vector<ClusterDocument> docs = documents();
  docs[0].sentences.push_back("");  // an empty line is no sentence
  Profiler profiler;
  ASSERT_TRUE(Profiler::create(profiler).ok());
  std::vector<std::tuple<size_t, int32_t, size_t, int32_t>> pairs;
  // The callback gets documents by position and sentences from 1. With the empty sentence counted
  // there would be 4 x 2 + 4 x 1 + 2 x 1 = 14 pairs.
  for_each_pair(docs, profiler,
                [&](size_t da, int32_t sa, size_t db, int32_t sb, const PairFeatures&) {
                  pairs.emplace_back(da, sa, db, sb);
                });
  // 3 x 2 + 3 x 1 + 2 x 1.
  EXPECT_EQ(pairs.size(), 11u);
  EXPECT_EQ(pairs.front(), std::make_tuple(size_t{0}, 1, size_t{1}, 1));
  // The last pair joins positions 1 and 2, the latter being document 12; the earlier document of a
  // pair comes first.
  EXPECT_EQ(pairs.back(), std::make_tuple(size_t{1}, 2, size_t{2}, 1));
}

TEST(Features, MeasureWhatTwoSentencesShare) {
  Profiler profiler;
  ASSERT_TRUE(Profiler::create(profiler).ok());
  SentenceProfile a =
      profiler.profile("O inc\xEAndio destruiu 30 casas em Vila Nova, disse o prefeito.");
  SentenceProfile b =
      profiler.profile("O inc\xEAndio destruiu 30 casas em Vila Nova, disse o prefeito.");
  SentenceProfile c = profiler.profile("Os inc\xEAndios destruiram 40 casas.");
  // The profiler is given the text alone, so the document numbers are set by hand.
  a.document = 1;
  b.document = 2;
  c.document = 3;
  const auto& names = symmetric_feature_names();
  // Values and names share their positions: the index of the name in the list is the index of the
  // value. The name must be in the list, since the position found is used as it is.
  auto at = [&](const PairFeatures& f, std::string_view name) {
    return f.symmetric[std::find(names.begin(), names.end(), name) - names.begin()];
  };
  const PairFeatures same = pair_features(a, b);
  EXPECT_DOUBLE_EQ(at(same, "cosine"), 1.0);
  EXPECT_DOUBLE_EQ(at(same, "identical"), 1.0);
  EXPECT_DOUBLE_EQ(at(same, "numbers_differ"), 0.0);
  EXPECT_DOUBLE_EQ(at(same, "shared_names"), 1.0);
  const PairFeatures other = pair_features(a, c);
  // The larger share is that of the short sentence c, whose words nearly all recur in a; the
  // smaller is that of a, which has many words c lacks.
  EXPECT_GT(at(other, "containment_max"), 0.5);  // the stems of c are in a
  EXPECT_LT(at(other, "containment_min"), 0.5);
  EXPECT_DOUBLE_EQ(at(other, "numbers_differ"), 1.0);
  // Only a has "disse o prefeito".
  EXPECT_DOUBLE_EQ(at(other, "reporting_one"), 1.0);
  // Seen from the other end, the direction features change sign.
  const PairFeatures back = pair_features(c, a);
  for (size_t i = 0; i < kDirectionFeatures; ++i) {
    EXPECT_DOUBLE_EQ(back.direction[i], -other.direction[i]) << direction_feature_names()[i];
  }
  // Exact equality, with no tolerance for rounding: the symmetric features may not depend on which
  // sentence is given first.
  EXPECT_EQ(back.symmetric, other.symmetric);
}

TEST(Model, TheShippedModelsAreModelsOfTheseFeatures) {
  for (const char* name : {"cues", "lexical"}) {
    Model model;
    const Status s =
        read_model(std::string(TESSELA_SOURCE_DIR) + "/share/annotate/" + name + ".json", model);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(model.types.size(), 10u) << name;
  }
}

TEST(Model, RefusesAModelOfOtherFeatures) {
  const std::string good = test::read_file(test::fixture("annotate/model.json"));
  Model model;
  // The unchanged fixture must parse, or the refusals below would prove nothing.
  ASSERT_TRUE(parse_model(good, model).ok());
  struct Bad {
    std::string from, to, message;
  };
  // Each case changes one spot of the good text and names a part of the message expected for it.
  const Bad cases[] = {
      {"\"cosine\",", "\"cosinus\",", "the symmetric features are not those"},
      {"\"format\": \"tessela-annotate model\"", "\"format\": \"x\"", "not a model file"},
      {"\"threshold\": 0.5", "\"threshold\": 1.5", "threshold is not between 0 and 1"},
      {"\"max_types\": 1", "\"max_types\": 0", "max_types"},
      {"\"bias\": -20", "\"bias\": \"a\"", "is no number"},
  };
  for (const Bad& b : cases) {
    std::string text = good;
    // Guards the replacement: were the text not in the fixture, find would give npos and replace
    // would throw.
    ASSERT_NE(text.find(b.from), std::string::npos) << b.from;
    text.replace(text.find(b.from), b.from.size(), b.to);
    const Status s = parse_model(text, model);
    EXPECT_FALSE(s.ok()) << b.to;
    EXPECT_NE(s.message().find(b.message), std::string::npos) << s.message();
  }
}

TEST(Model, PredictsTheTypesAboveTheirThresholdsMostCertainFirst) {
  Model model;
  ASSERT_TRUE(parse_model(test::read_file(test::fixture("annotate/model.json")), model).ok());
  // The fixture allows one type; two are needed here to see the order.
  model.max_types = 2;
  PairFeatures f;
  const auto& names = symmetric_feature_names();
  auto set = [&](std::string_view name, double v) {
    f.symmetric[std::find(names.begin(), names.end(), name) - names.begin()] = v;
  };
  set("identical", 1);
  set("cosine", 1);
  const std::vector<PredictedRelation> both = predict(model, f);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].type, "Identity");  // 20 above its threshold, Overlap 12
  EXPECT_EQ(both[1].type, "Overlap");
  // The same features under a limit of one: the limit cuts the list after both types have passed
  // their thresholds.
  model.max_types = 1;
  EXPECT_EQ(predict(model, f).size(), 1u);
  EXPECT_TRUE(predict(model, PairFeatures{}).empty());
  // The direction model decides the source.
  set("identical", 0);
  set("cosine", 0);
  set("containment_max", 1);
  // f keeps its values between calls, hence the zeros set above. The negative direction makes b
  // the source, so a_is_source is false.
  f.direction[1] = -0.5;  // b covers a
  const std::vector<PredictedRelation> sub = predict(model, f);
  ASSERT_EQ(sub.size(), 1u);
  EXPECT_EQ(sub[0].type, "Subsumption");
  EXPECT_FALSE(sub[0].a_is_source);
}

}  // namespace
}  // namespace tessela
