#include "corpus/annotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/sha256.h"
#include "corpus/corpus.h"
#include "test_util.h"

namespace {

using namespace tessela;

// A node and its links as the annotation named them, one list at a time in
// the order the relations were added: "4 in[2:3 Indirect-speech] out[...]".
std::string describe(const GrafoCST& g, NodeId n) {
  // Indexed by LinkList, so the values used here must stay below 4.
  std::string lists[4];
  // Entries of one list are joined with "; ", and a partner met twice shows twice, so duplicate
  // edges are not hidden.
  auto add = [&](LinkList list, NodeId partner, RelationType type) {
    std::string& out = lists[list];
    if (!out.empty()) out += "; ";
    out += std::to_string(g.node(partner).nro_documento) + ":" +
           std::to_string(g.node(partner).nro_sentenca) + " " + std::string(g.type_name(type));
  };
  // Two separate tests, not an else, since an edge from a node to itself belongs at both ends. A
  // directed one gives "4 in[2:4 Elaboration] out[2:4 Elaboration]", an undirected one two entries
  // in un[...]. The type's name decides whether an edge is undirected, so "overlap" is shown as
  // directed where "Overlap" is not.
  for (const Edge& e : g.edges()) {
    const bool undirected = is_undirected_type(g.type_name(e.type));
    if (e.source == n) add(undirected ? kUndirected : kOutgoing, e.target, e.type);
    if (e.target == n) add(undirected ? kUndirected : kIncoming, e.source, e.type);
  }
  std::string out = std::to_string(g.node(n).nro_sentenca);
  if (!lists[kIncoming].empty()) out += " in[" + lists[kIncoming] + "]";
  if (!lists[kOutgoing].empty()) out += " out[" + lists[kOutgoing] + "]";
  if (!lists[kUndirected].empty()) out += " un[" + lists[kUndirected] + "]";
  return out;
}

// One line per node of each document, in list order; "-" for an empty slot.
std::vector<std::string> describe(const GrafoCST& g) {
  std::vector<std::string> out;
  for (size_t d = 0; d < g.documentos.size(); ++d) {
    // Slot d holds document d + 1, so the output counts documents from 1, as node() below does.
    std::string prefix = "D" + std::to_string(d + 1) + " ";
    if (g.documentos[d].empty()) {
      out.push_back(prefix + "-");
      continue;
    }
    for (NodeId n : g.documentos[d]) out.push_back(prefix + describe(g, n));
  }
  return out;
}

// doc counts from 1 and must lie within the graph's slots. index is a place in the document's
// list, not a sentence number: in cluster 1, node(g, 1, 3) is sentence 5. at() throws for an index
// past the end of the list.
const NoSENCST& node(const GrafoCST& g, int doc, size_t index) {
  return g.node(g.documentos[static_cast<size_t>(doc - 1)].at(index));
}

class FixtureCorpus : public testing::Test {
 protected:
  // dir_ is built before this body runs, so the copy has a place to go. Working on a copy keeps
  // the fixture itself out of the tests' reach.
  FixtureCorpus() { test::copy_tree(test::fixture("work"), dir_.path()); }

  // Reads the corpus root, derives the cluster's annotation path and texts folder from it, and
  // loads. Counts and diagnostics go to the members, which are not cleared between calls, so a
  // test that loads twice sees both loads together. The EXPECT notes a root that cannot be read
  // but goes on; the result speaks for load_annotations alone.
  bool load(GrafoCST& g, int32_t cluster, const AnnotationOptions& options = {}) {
    CorpusRoot root;
    EXPECT_TRUE(read_corpus_root(root).ok());
    return load_annotations(annotation_path(root.root, cluster),
                            segmented_texts_folder(root.root, cluster), g, counts_, diagnostics_,
                            options)
        .ok();
  }

  test::TempDir dir_;
  // The braces set the counts to zero, which matters because loading adds to them.
  RelationCounts counts_{};
  Diagnostics diagnostics_;
};

TEST_F(FixtureCorpus, Cluster1LoadsIntoItsNodesEdgesAndCounts) {
  GrafoCST g(1, 5);
  ASSERT_TRUE(load(g, 1));
  // Types that are not counted are taken, and pointed out once per file;
  // another spelling of a counted one at the end, with its count.
  EXPECT_EQ(diagnostics_.text(),
            "corpus/Lumenar 3.0/C1/CST/Cluster1.xml:58: warning: TYPE "
            "\"Elabora\xc3\xa7\xc3\xa3o\" is none of the 14 counted relation types; its "
            "relations are taken but not counted\n"
            "corpus/Lumenar 3.0/C1/CST/Cluster1.xml:39: warning: TYPE \"Indirect_Speech\" (1 "
            "relation) is spelt otherwise than \"Indirect-speech\": it is not counted, and "
            "rules naming \"Indirect-speech\" do not match it; --canonical-types reads it as "
            "\"Indirect-speech\"\n");

  const std::string accented = "Elabora\xe7\xe3o";
  const std::vector<std::string> expected = {
      "D1 1 un[2:1 Overlap; 2:1 Overlap; 3:4 Identity]",
      "D1 2 in[3:1 Summary] out[2:2 Subsumption]",
      "D1 4 in[2:3 Indirect-speech] out[2:3 Indirect_Speech]",
      "D1 5 out[2:5 Follow-up]",
      "D1 6 un[3:3 Contradiction]",
      "D2 1 un[1:1 Overlap; 1:1 Overlap]",
      "D2 2 in[1:2 Subsumption] un[3:1 Equivalence]",
      "D2 3 in[1:4 Indirect_Speech] out[1:4 Indirect-speech]",
      "D2 5 in[1:5 Follow-up] out[3:2 " + accented + "]",
      "D2 4 in[2:4 Elaboration] out[2:4 Elaboration]",
      "D3 1 out[1:2 Summary] un[2:2 Equivalence]",
      "D3 3 un[1:6 Contradiction]",
      "D3 4 un[1:1 Identity]",
      "D3 2 in[2:5 " + accented + "]",
      "D4 -",
      "D5 -",
  };
  EXPECT_EQ(describe(g), expected);

  // Elaboration, Attribution, Subsumption, Overlap, Identity, Equivalence,
  // Contradiction, Historical-background, Follow-up, Citation,
  // Indirect-speech, Summary, Modality, Translation.
  const RelationCounts counts = {1, 0, 1, 2, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};
  EXPECT_EQ(counts_, counts);

  // Texts: Latin-1 bytes untouched, no CR, "05" is line 5, markup kept.
  EXPECT_EQ(node(g, 1, 0).sentenca,
            "Um terremoto de magnitude 7,2 atingiu a regi\xe3o central do Chile "
            "nesta ter\xe7"
            "a-feira.");
  EXPECT_EQ(node(g, 1, 3).sentenca, "As escolas ficar\xe3o fechadas at\xe9 segunda-feira.");
  EXPECT_EQ(node(g, 1, 4).sentenca, "Segundo a ag\xeancia, o \xedndice foi <maior> que o de 2010.");
  EXPECT_EQ(node(g, 3, 2).sentenca, "Houve r\xe9plicas durante a noite.");
  EXPECT_EQ(node(g, 3, 3).sentenca, "O governo decretou estado de emerg\xeancia.");
  EXPECT_EQ(node(g, 2, 4).nro_colecao, 1);
  // A sentence's text is held once, in the text the graph keeps.
  EXPECT_EQ(node(g, 1, 0).sentenca.data(), node(g, 1, 0).sentenca.data());
}

TEST_F(FixtureCorpus, Cluster2WithDocuments3To5AndSmallLetterTypes) {
  GrafoCST g(2, 5);
  ASSERT_TRUE(load(g, 2));
  EXPECT_EQ(diagnostics_.warnings(), 2);  // "overlap" and "follow-up", once each
  // Under its exact name "overlap" is not an undirected type, so it is an outgoing link of 3:1 and
  // an incoming one of 4:1. Documents 1 and 2 have no node and keep their empty slots.
  const std::vector<std::string> expected = {
      "D1 -",
      "D2 -",
      "D3 1 in[5:1 Elaboration] out[4:1 overlap]",
      "D3 2 in[4:2 follow-up]",
      "D4 1 in[3:1 overlap]",
      "D4 2 out[3:2 follow-up]",
      "D5 1 out[3:1 Elaboration]",
  };
  EXPECT_EQ(describe(g), expected);
  // Just the one Elaboration; the types in small letters stay out of the counts.
  const RelationCounts counts = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(counts_, counts);
  EXPECT_EQ(node(g, 3, 0).sentenca, "Chuvas fortes alagaram S\xe3o Paulo.");
}

// Read as the types they resemble, "overlap" and "follow-up" are counted,
// and "overlap" is stored undirected, as "Overlap" is.
TEST_F(FixtureCorpus, Cluster2WithCanonicalTypes) {
  GrafoCST g(2, 5);
  AnnotationOptions options;
  options.canonical_types = true;
  ASSERT_TRUE(load(g, 2, options));
  EXPECT_EQ(diagnostics_.text(),
            "corpus/Lumenar 3.0/C2/CST/Cluster2.xml:13: note: TYPE \"overlap\" (1 relation) is "
            "read as \"Overlap\" (--canonical-types)\n"
            "corpus/Lumenar 3.0/C2/CST/Cluster2.xml:16: note: TYPE \"follow-up\" (1 relation) "
            "is read as \"Follow-up\" (--canonical-types)\n");
  // Compared with the test above, the link between 3:1 and 4:1 moves from out and in to un, while
  // follow-up changes its name alone.
  const std::vector<std::string> expected = {
      "D1 -",
      "D2 -",
      "D3 1 in[5:1 Elaboration] un[4:1 Overlap]",
      "D3 2 in[4:2 Follow-up]",
      "D4 1 un[3:1 Overlap]",
      "D4 2 out[3:2 Follow-up]",
      "D5 1 out[3:1 Elaboration]",
  };
  EXPECT_EQ(describe(g), expected);
  // Places 3 and 8, Overlap and Follow-up, gain one each.
  const RelationCounts counts = {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(counts_, counts);
}

TEST(ResembledCountedType, OnlyCaseSpacesHyphensAndUnderscoresDiffer) {
  struct Case {
    const char* name;
    std::optional<std::string_view> resembles;
  };
  const Case cases[] = {
      {"overlap", "Overlap"},
      {"OVERLAP", "Overlap"},
      {"Follow up", "Follow-up"},
      {"follow_up", "Follow-up"},
      {"FollowUp", "Follow-up"},
      {"Indirect_Speech", "Indirect-speech"},
      {"historical background", "Historical-background"},
      {"Overlap", std::nullopt},   // the counted type itself
      {"Overlaps", std::nullopt},  // another word
      {"Elabora\xe7\xe3o", std::nullopt},
      {"", std::nullopt},
      {"- _", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<size_t> i = resembled_counted_type(c.name);
    ASSERT_EQ(i.has_value(), c.resembles.has_value());
    if (i) {
      EXPECT_EQ(kCountedRelationTypes[*i], *c.resembles);
    }
  }
}

TEST_F(FixtureCorpus, CountsAddUpOverClusters) {
  GrafoCST first(1, 5), second(2, 5);
  // Both loads write to the same counts_, so load_annotations must add to its argument and not
  // reset it.
  ASSERT_TRUE(load(first, 1));
  ASSERT_TRUE(load(second, 2));
  EXPECT_EQ(counts_[0], 2);  // Elaboration: one in each cluster
  EXPECT_EQ(counts_[3], 2);  // Overlap: only cluster 1's two
}

// Each case is one annotation file ("a.xml", relations from line 3) over the
// texts D1_a.txt (3 lines), D2_b.txt (2 lines) and the folder D3_dir.txt, in
// a graph of 3 documents. Every relation is refused: nothing reaches the
// graph, and each TYPE read is still counted.
struct RefusalCase {
  const char* name;
  std::vector<std::string> relations;  // lines of the file, from line 3
  // The whole diagnostics text, compared exactly, so an extra warning fails the case too.
  std::string warnings;
  // How often TYPE="Overlap" was read, be it on an R that is refused or on an empty element.
  int overlaps_counted;
};

std::string rel(const std::string& sdid, const std::string& ssent, const std::string& tdid,
                const std::string& tsent) {
  return "<R SDID=\"" + sdid + "\" SSENT=\"" + ssent + "\" TDID=\"" + tdid + "\" TSENT=\"" + tsent +
         "\" TYPE=\"Overlap\"></R>";
}

std::string refused(int line, const std::string& why) {
  return "a.xml:" + std::to_string(line) + ": warning: relation refused: " + why + "\n";
}

// A text that cannot be read is told once, with what it cost.
std::string unreadable(int line, const std::string& file, const std::string& why, int relations) {
  return "a.xml:" + std::to_string(line) + ": warning: cannot read 'texts/" + file + "': " + why +
         "; " +
         (relations == 1 ? "the relation that names \"" + file + "\" is refused"
                         : "the " + std::to_string(relations) + " relations that name \"" + file +
                               "\" are refused") +
         "\n";
}

TEST(LoadAnnotations, RefusesBadRelationsWholeAndSaysWhy) {
  const std::string ok = "D1_a.txt";
  const RefusalCase cases[] = {
      {"one attribute missing",
       {"<R SDID=\"D1_a.txt\" SSENT=\"1\" TDID=\"D2_b.txt\" TYPE=\"Overlap\"/>",
        "<R SDID=\"D1_a.txt\" SSENT=\"1\" TDID=\"D2_b.txt\" TYPE=\"Overlap\"></R>"},
       refused(4, "attribute \"TSENT\" missing"),
       2},
      {"several attributes missing",
       {"<R SDID=\"D1_a.txt\"></R>"},
       refused(3, "attributes \"SSENT\", \"TDID\", \"TSENT\", \"TYPE\" missing"),
       0},
      {"no carry-over past an R end tag",
       {rel("..", "1", ok, "1"),
        "<R SSENT=\"1\" TDID=\"D1_a.txt\" TSENT=\"1\" TYPE=\"Overlap\"></R>"},
       refused(3, "SDID \"..\" is not a plain file name") +
           refused(4, "attribute \"SDID\" missing"),
       2},
      {"empty identifier",
       {rel("", "1", ok, "1")},
       refused(3, "SDID \"\" is not a plain file name"),
       1},
      {"dot", {rel(ok, "1", ".", "1")}, refused(3, "TDID \".\" is not a plain file name"), 1},
      {"a path upwards",
       {rel(ok, "1", "../D1_a.txt", "1")},
       refused(3, "TDID \"../D1_a.txt\" is not a plain file name"),
       1},
      {"a backslash",
       {rel(ok, "1", "D1\\a.txt", "1")},
       refused(3, "TDID \"D1\\a.txt\" is not a plain file name"),
       1},
      {"no digit after the first character",
       {rel("Dx_a.txt", "1", ok, "1")},
       refused(3, "SDID \"Dx_a.txt\" has no document number"),
       1},
      {"one character",
       {rel(ok, "1", "D", "1")},
       refused(3, "TDID \"D\" has no document number"),
       1},
      {"document 0",
       {rel(ok, "1", "D0_a.txt", "1")},
       refused(3, "TDID \"D0_a.txt\" names document 0, outside 1..3"),
       1},
      {"document past the slots",
       {rel("D4_a.txt", "1", ok, "1")},
       refused(3, "SDID \"D4_a.txt\" names document 4, outside 1..3"),
       1},
      {"document number overflowing",
       {rel(ok, "1", "D99999999999999999999999_a.txt", "1")},
       refused(3,
               "TDID \"D99999999999999999999999_a.txt\" names document "
               "99999999999999999999999, outside 1..3"),
       1},
      {"empty sentence number",
       {rel(ok, "", ok, "1")},
       refused(3, "SSENT \"\" is not a number"),
       1},
      {"letters in the sentence number",
       {rel(ok, "1", ok, "x7")},
       refused(3, "TSENT \"x7\" is not a number"),
       1},
      {"signed sentence number",
       {rel(ok, "-1", ok, "1")},
       refused(3, "SSENT \"-1\" is not a number"),
       1},
      {"space in the sentence number",
       {rel(ok, "1", ok, " 2")},
       refused(3, "TSENT \" 2\" is not a number"),
       1},
      {"sentence 0", {rel(ok, "00", ok, "1")}, refused(3, "SSENT \"00\" is below 1"), 1},
      {"sentence number overflowing",
       {rel(ok, "1", ok, "2147483648")},
       refused(3, "TSENT \"2147483648\" is too large"),
       1},
      {"largest sentence number, past the end",
       {rel(ok, "1", ok, "2147483647")},
       refused(3, "TSENT \"2147483647\" is past the end of 'texts/D1_a.txt' (3 lines)"),
       1},
      {"sentence past the end",
       {rel(ok, "3", "D2_b.txt", "3")},
       refused(3, "TSENT \"3\" is past the end of 'texts/D2_b.txt' (2 lines)"),
       1},
      {"missing text after a good one",
       {rel(ok, "1", "D2_none.txt", "1")},
       unreadable(3, "D2_none.txt", test::reason(ENOENT), 1),
       1},
      {"a folder for a text",
       {rel("D3_dir.txt", "1", ok, "1")},
       unreadable(3, "D3_dir.txt", "not a regular file", 1),
       1},
      {"the same missing text three times, told once after the rest",
       {rel(ok, "1", "D2_none.txt", "1"), rel("D2_none.txt", "2", ok, "1"), rel(ok, "9", ok, "1"),
        rel("D2_none.txt", "2", ok, "1")},
       refused(5, "SSENT \"9\" is past the end of 'texts/D1_a.txt' (3 lines)") +
           unreadable(3, "D2_none.txt", test::reason(ENOENT), 3),
       4},
      {"each end's known document with bad sentence numbers",
       {rel(ok, "1", ok, "9"), rel(ok, "x", ok, "1"), rel(ok, "1", ok, "0"),
        rel(ok, "4", "D2_b.txt", "1")},
       refused(3, "TSENT \"9\" is past the end of 'texts/D1_a.txt' (3 lines)") +
           refused(4, "SSENT \"x\" is not a number") + refused(5, "TSENT \"0\" is below 1") +
           refused(6, "SSENT \"4\" is past the end of 'texts/D1_a.txt' (3 lines)"),
       4},
      {"a line end in the type",
       {"<R SDID=\"D1_a.txt\" SSENT=\"1\" TDID=\"D2_b.txt\" TSENT=\"1\" "
        "TYPE=\"Over&#10;lap\"></R>"},
       refused(3, "TYPE \"Over?lap\" holds a control character"),
       0},
      {"a text larger than the limit",
       {rel(ok, "1", "D2_big.txt", "1")},
       unreadable(3, "D2_big.txt", "it has 2000 bytes, more than the limit of 1000", 1),
       1},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file("texts/D1_a.txt", "um\r\ndois\r\ntr\xeas\r\n");
    test::write_file("texts/D2_b.txt", "um\ndois\n");
    test::write_file("texts/D2_big.txt", std::string(2000, 'x'));
    std::filesystem::create_directories("texts/D3_dir.txt");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CST>\r\n";
    for (const std::string& line : c.relations) xml += line + "\r\n";
    xml += "</CST>\r\n";
    test::write_file("a.xml", xml);

    GrafoCST g(1, 3);
    RelationCounts counts{};
    Diagnostics d;
    EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d, {1000}).ok());
    EXPECT_EQ(d.text(), c.warnings);
    EXPECT_TRUE(g.edges().empty());
    EXPECT_EQ(counts[3], c.overlaps_counted);
  }
}

// Eleven references to a megabyte entity: libxml2 would cut such a value
// (to nothing), so its relation is refused rather than taken with a wrong
// type; the relation beside it is taken.
TEST(LoadAnnotations, AValueThatWouldPassTheExpansionLimitRefusesItsRelation) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  std::string refs;
  for (int i = 0; i < 11; ++i) refs += "&mb;";
  test::write_file("a.xml", "<!DOCTYPE CST [<!ENTITY mb \"" + std::string(1 << 20, 'm') +
                                "\">]>\n<CST>\n" + rel("D1_a.txt", "1", "D1_a.txt", "2") +
                                "\n<R SDID=\"D1_a.txt\" SSENT=\"1\" TDID=\"D1_a.txt\" "
                                "TSENT=\"2\" TYPE=\"" +
                                refs + "\"></R>\n</CST>\n");
  GrafoCST g(1, 3);
  RelationCounts counts{};
  Diagnostics d;
  EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d).ok());
  EXPECT_EQ(d.text(), refused(4,
                              "attribute \"TYPE\" would pass 10000000 bytes once its "
                              "entities are expanded"));
  EXPECT_EQ(g.edges().size(), 1u);
}

// A file the plain reader leaves to libxml2 only at its end (a processing
// instruction after its relations) is read again from the start into an
// empty graph: each relation is taken once, its warnings told once.
TEST(LoadAnnotations, AFileThePlainReaderLeavesLateIsTakenOnce) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  const std::string relations =
      rel("D1_a.txt", "1", "D1_a.txt", "2") + "\n" + rel("D1_a.txt", "2", "D1_a.txt", "9") + "\n";
  for (const std::string& tail : {std::string(), std::string("<?pi late?>\n")}) {
    SCOPED_TRACE(tail);
    test::write_file("a.xml", "<CST>\n" + relations + tail + "</CST>\n");
    GrafoCST g(1, 3);
    RelationCounts counts{};
    Diagnostics d;
    EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d).ok());
    EXPECT_EQ(g.edges().size(), 1u);
    EXPECT_EQ(g.node_count(), 2u);
    const std::string told = d.text();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  }
}

// The form annotators write (attributes declared as enumerations and
// tokens, a document type named other than the root, tabs, CR LF) is read
// by the plain reader alone: the file is opened once. A value of a token
// type loses the spaces around it, one of CDATA keeps them.
TEST(LoadAnnotations, AFileInTheAnnotatorsFormIsOpenedOnce) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE Anotacoes [\r\n"
      "<!ELEMENT Relacoes ( R+ ) >\r\n<!ELEMENT R ( RELATION ) >\r\n"
      "<!ATTLIST R SDID ( D1_a.txt | D2_b.txt ) #REQUIRED >\r\n"
      "<!ATTLIST R TDID ( D1_a.txt | D2_b.txt ) #REQUIRED >\r\n"
      "<!ATTLIST R TSENT ( 1 | 2 ) #REQUIRED >\r\n<!ELEMENT RELATION EMPTY >\r\n"
      "<!ATTLIST RELATION JUDGE NMTOKEN #FIXED \"d\" >\r\n"
      "<!ATTLIST RELATION TYPE ( Overlap | Follow-up ) #REQUIRED >\r\n";
  const std::string body =
      "] > \r\n\r\n<Relacoes>\r\n"
      "\t<R SDID=\"D1_a.txt\" SSENT=\" 2 \" TDID=\"D2_b.txt\" TSENT=\"1\">\r\n"
      "\t\t<RELATION TYPE=\"Follow-up\" JUDGE=\"d\"/>\r\n\t</R>\r\n"
      "\t<R SDID=\"D2_b.txt\" SSENT=\"1\" TDID=\"D1_a.txt\" TSENT=\"1\">\r\n"
      "\t\t<RELATION TYPE=\"Overlap\" JUDGE=\"d\"/>\r\n\t</R>\r\n</Relacoes>\r\n";
  struct Case {
    const char* ssent_type;
    std::string warnings;
    size_t edges;
  };
  const Case cases[] = {
      {"NMTOKEN", "", 2},
      {"CDATA", "a.xml:15: warning: relation refused: SSENT \" 2 \" is not a number\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ssent_type);
    test::TempDir dir;
    test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
    test::write_file("texts/D2_b.txt", "tr\xeas\r\n");
    test::write_file("a.xml",
                     head + "<!ATTLIST R SSENT " + c.ssent_type + " #REQUIRED >\r\n" + body);
    int opened = 0;
    FileOps files = system_files();
    files.open = [&opened](int folder, const char* name, int flags, mode_t mode) {
      if (std::string_view(name) == "a.xml") ++opened;
      return system_files().open(folder, name, flags, mode);
    };
    AnnotationOptions options;
    options.files = &files;
    GrafoCST g(1, 3);
    RelationCounts counts{};
    Diagnostics d;
    EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d, options).ok());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(d.text(), c.warnings);
    EXPECT_EQ(g.edges().size(), c.edges);
  }
}

// The annotation file is hashed as it is read when the run records its
// inputs, and only then: hashing costs as much as reading the file.
TEST(LoadAnnotations, TheFileIsHashedAsReadOnlyWhenAsked) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  const std::string file = "<CST>\n" + rel("D1_a.txt", "1", "D1_a.txt", "2") + "\n</CST>\n";
  test::write_file("a.xml", file);
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    AnnotationOptions options;
    options.hash_annotation = asked;
    GrafoCST g(1, 3);
    RelationCounts counts{};
    Diagnostics d;
    AnnotationTally tally;
    EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d, options, &tally).ok());
    EXPECT_EQ(tally.sha256, asked ? sha256_hex(file) : "");
  }
}

// A damaged file is read again by the pull reader, whose account of it is
// the one users have always had: its warnings up to the break, its message.
TEST(LoadAnnotations, ADamagedFileIsToldAsThePullReaderTellsIt) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  test::write_file("a.xml", "<CST>\n" + rel("D1_a.txt", "1", "D1_a.txt", "7") + "\n" +
                                rel("D1_a.txt", "1", "D1_a.txt", "2") + "\n<R SDID=\"x\">\n");
  GrafoCST g(1, 3);
  RelationCounts counts{};
  Diagnostics d;
  Status s = load_annotations("a.xml", "texts/", g, counts, d);
  EXPECT_EQ(s.message(), "'a.xml': line 4: the file ends before the end tag of \"R\"");
  // The warning stands once though the file is read twice, so what the first pass had to say must
  // not reach the caller.
  EXPECT_EQ(d.text(), refused(2, "TSENT \"7\" is past the end of 'texts/D1_a.txt' (2 lines)"));
  // Two Overlap values come before the break, yet the counts stay zero: a file that fails adds
  // nothing.
  EXPECT_EQ(counts, RelationCounts{});
}

// An empty-element "R" is no relation, but what it carries was read since the
// previous "R" end tag, so the next "R" may use it.
TEST(LoadAnnotations, ValuesOfAnEmptyElementRServeTheNextRelation) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  test::write_file("a.xml",
                   "<CST>\n<R SDID=\"D1_a.txt\" SSENT=\"1\" TDID=\"D1_a.txt\" "
                   "TSENT=\"2\" TYPE=\"Overlap\"/>\n<R SSENT=\"2\"></R>\n</CST>\n");
  GrafoCST g(1, 3);
  RelationCounts counts{};
  Diagnostics d;
  EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d).ok());
  EXPECT_EQ(d.text(), "");
  EXPECT_EQ(describe(g),
            (std::vector<std::string>{"D1 2 un[1:2 Overlap; 1:2 Overlap]", "D2 -", "D3 -"}));
  EXPECT_EQ(counts[3], 1);
}

TEST(LoadAnnotations, AGoodRelationBesideRefusedOnesIsTaken) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  test::write_file("a.xml", "<CST>\n" + rel("D1_a.txt", "1", "D1_a.txt", "9") + "\n" +
                                rel("D1_a.txt", "2", "D1_a.txt", "1") + "\n</CST>\n");
  GrafoCST g(1, 3);
  RelationCounts counts{};
  Diagnostics d;
  EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d).ok());
  EXPECT_EQ(d.text(), refused(2, "TSENT \"9\" is past the end of 'texts/D1_a.txt' (2 lines)"));
  EXPECT_EQ(describe(g), (std::vector<std::string>{"D1 2 un[1:1 Overlap]", "D1 1 un[1:2 Overlap]",
                                                   "D2 -", "D3 -"}));
}

// Many relations, beyond the few the loader holds before adding them, with
// refused ones and types that are not counted among them: the graph is the
// one adding them one by one in the file's order makes, its nodes, edges and
// the numbers of its types alike.
TEST(LoadAnnotations, ManyRelationsReachTheGraphInTheFilesOrder) {
  test::TempDir dir;
  std::string lines;
  for (int s = 1; s <= 30; ++s) lines += "frase " + std::to_string(s) + "\r\n";
  test::write_file("texts/D1_a.txt", lines);
  test::write_file("texts/D2_b.txt", lines);
  const std::string types[] = {"Overlap", "Elaboration", "Subsumption", "Follow-up"};
  std::string xml = "<CST>\n";
  GrafoCST expected(1, 3);
  for (int k = 0; k < 150; ++k) {
    const int s1 = 1 + (k * 7) % 30, s2 = 1 + (k * 11 + 3) % 30;
    const bool refused = k % 37 == 5;  // past the end of its text
    const std::string type = k == 40 ? "Foo" : k == 99 ? "Bar" : types[k % 4];
    const std::string d1 = k % 3 == 0 ? "D2_b.txt" : "D1_a.txt";
    xml += "<R SDID=\"" + d1 + "\" SSENT=\"" + std::to_string(s1) +
           "\" TDID=\"D1_a.txt\" TSENT=\"" + std::to_string(refused ? 31 : s2) + "\" TYPE=\"" +
           type + "\"></R>\n";
    if (refused) continue;
    const NodeId a = expected.adicionar_no(s1, k % 3 == 0 ? 2 : 1, "");
    const NodeId b = expected.adicionar_no(s2, 1, "");
    expected.adicionar_aresta(a, b, type);
  }
  test::write_file("a.xml", xml + "</CST>\n");
  GrafoCST g(1, 3);
  RelationCounts counts{};
  Diagnostics d;
  AnnotationTally tally;
  EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d, {}, &tally).ok());
  EXPECT_EQ(tally.relations, 150u);
  EXPECT_EQ(tally.taken, expected.edges().size());
  ASSERT_EQ(g.type_count(), expected.type_count());
  for (RelationType t = 0; t < g.type_count(); ++t) {
    EXPECT_EQ(g.type_name(t), expected.type_name(t));
  }
  EXPECT_EQ(g.documentos, expected.documentos);
  ASSERT_EQ(g.edges().size(), expected.edges().size());
  for (size_t e = 0; e < g.edges().size(); ++e) {
    EXPECT_EQ(g.edges()[e].source, expected.edges()[e].source) << e;
    EXPECT_EQ(g.edges()[e].target, expected.edges()[e].target) << e;
    EXPECT_EQ(g.edges()[e].type, expected.edges()[e].type) << e;
  }
  for (NodeId n = 0; n < g.node_count(); ++n) {
    EXPECT_EQ(g.node(n).nro_sentenca, expected.node(n).nro_sentenca);
    EXPECT_EQ(g.node(n).nro_documento, expected.node(n).nro_documento);
    for (LinkList list : {kIncoming, kOutgoing, kUndirected}) {
      EXPECT_EQ(g.count(n, list), expected.count(n, list));
    }
  }
}

// Values beyond ASCII are read in the code page, file names among them;
// both ends turn from one document to another and back.
TEST(LoadAnnotations, ValuesBeyondAsciiAreReadInTheCodePage) {
  test::TempDir dir;
  test::write_file("texts/D1_a.txt", "um\r\ndois\r\n");
  test::write_file("texts/D2_a\xe7\xe3o.txt", "tr\xeas\r\n");
  test::write_file("a.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CST>\n" +
                                rel("D1_a.txt", "1", "D2_a\xc3\xa7\xc3\xa3o.txt", "1") + "\n" +
                                rel("D2_a\xc3\xa7\xc3\xa3o.txt", "1", "D1_a.txt", "2") + "\n" +
                                rel("D1_a.txt", "2", "D1_a.txt", "1") + "\n</CST>\n");
  GrafoCST g(1, 3);
  RelationCounts counts{};
  Diagnostics d;
  EXPECT_TRUE(load_annotations("a.xml", "texts/", g, counts, d).ok());
  EXPECT_EQ(d.text(), "");
  EXPECT_EQ(describe(g), (std::vector<std::string>{"D1 1 un[2:1 Overlap; 1:2 Overlap]",
                                                   "D1 2 un[2:1 Overlap; 1:1 Overlap]",
                                                   "D2 1 un[1:1 Overlap; 1:2 Overlap]", "D3 -"}));
  EXPECT_EQ(node(g, 2, 0).sentenca, "tr\xeas");
}

// The file's name first, then what kept it from being read: the system's
// reason, libxml2's account of a damaged file, or our own words.
TEST(LoadAnnotations, AFileThatCannotBeReadIsAnError) {
  struct Case {
    const char* name;
    const char* path;
    const char* bytes;  // null: no such file, or the folder of that name
    StatusCode code;
    std::string error;  // the message after the file's name; empty: libxml2's
  };
  const Case cases[] = {
      {"missing", "none.xml", nullptr, StatusCode::kCannotOpen,
       "cannot open: " + test::reason(ENOENT)},
      {"a folder", "folder.xml", nullptr, StatusCode::kCannotOpen,
       "cannot open: not a regular file"},
      {"not well-formed", "bad.xml", "<CST>\r\n<R>\r\n</CST>\r\n", StatusCode::kMalformed, ""},
      {"empty", "empty.xml", "", StatusCode::kMalformed, ""},
      {"white space only", "blank.xml", "\r\n  \r\n", StatusCode::kMalformed, ""},
      {"cut off between elements", "cut.xml", "<CST>\r\n<R SDID=\"D1_a.txt\">\r\n",
       StatusCode::kMalformed, "line 3: the file ends before the end tag of \"R\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::filesystem::create_directory("folder.xml");
    if (c.bytes) test::write_file(c.path, c.bytes);
    GrafoCST g(1, 3);
    RelationCounts counts{};
    Diagnostics d;
    Status s = load_annotations(c.path, "texts/", g, counts, d);
    // An empty error takes the expected words from test::xml_failure, so that the table need not
    // repeat libxml2's text. A case with null bytes must give its error, or the null pointer would
    // be passed on.
    const std::string error = c.error.empty() ? test::xml_failure(c.bytes).message() : c.error;
    EXPECT_EQ(s.code(), c.code);
    EXPECT_EQ(s.message(), "'" + std::string(c.path) + "': " + error);
    // The path is also kept as data, without the quotes that the message puts round it.
    EXPECT_EQ(s.file(), c.path);
    // None of these files holds a complete relation, so no warning comes before the failure.
    EXPECT_EQ(d.text(), "");
  }
}

}  // namespace
