// The general summary of fixture cluster C1, from its annotation file to the
// four files it leaves in the cluster folder, against files kept in
// tests/fixtures/expected/general-C1.
//
// How the expected files follow from the fixture (see the comment in
// Cluster1.xml for the relations):
// - scores are relation counts: D1 S1 has 3 (two Overlaps and an Identity);
//   D1 S2, D1 S4, D2 S1, D2 S2, D2 S3, D2 S5, D2 S4 (the self-relation counts
//   at both ends) and D3 S1 have 2; D1 S5, D1 S6, D3 S3, D3 S4, D3 S2 have 1.
//   The empty-element R adds nothing;
// - equal scores keep document order, then the order in which the file
//   first names the sentence (D2 S5 before D2 S4, D3 S4 before D3 S2);
// - no operator runs, so the final ranking is the initial one;
// - the longest document in the graph is D1 with 13 + 8 + 9 + 6 + 11 = 47
//   words, so the budget is 14 and the window ends when the total passes 24:
//   13, 21, 30 takes D1 S1, D1 S2 and D1 S4, none related to another, so
//   their tags carry no notes.
#include <gtest/gtest.h>

#include <string>

#include "corpus/annotation.h"
#include "corpus/corpus.h"
#include "graph/graph.h"
#include "ranking/preferences.h"
#include "test_util.h"

namespace {

TEST(GeneralSummary, FixtureCluster1WritesTheExpectedFourFiles) {
  test::TempDir dir;
  test::copy_tree(test::fixture("work"), dir.path());
  test::write_file("operatorsv.xml", "<Operators/>\n");

  const std::string root = read_corpus_root();
  GrafoCST grafo(1, 5);
  RelationCounts counts{};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(load_annotations(annotation_path(root, 1),
                               segmented_texts_folder(root, 1), grafo, counts));
  EXPECT_TRUE(ApplyCSmethods(grafo, {}));
  EXPECT_TRUE(grafo.resumir(0.3f));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const std::string written = cluster_folder(root, 1) + "/";
  for (const char* name : {"Ranque_Inicial.txt", "Ranque_Final.txt",
                           "resCluster1_TC 0.30.txt", "resCluster1v1._TC0.30.txt"}) {
    SCOPED_TRACE(name);
    const std::string expected =
        test::read_file(test::fixture(std::string("expected/general-C1/") + name));
    ASSERT_NE(expected, "<missing>");
    EXPECT_EQ(test::read_file(written + name), expected);
  }
}

}  // namespace
