/*
 * Pins down how the corpus root is read from the first line of a text file and how cluster paths
 * are built on it. Each test that reads the root enters a temporary directory before it puts the
 * file there by relative name, then hands the result to the path builders. These join by plain
 * concatenation, so the root must bring its own trailing slash.
 */
#include "corpus/corpus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_util.h"

namespace {

struct RootCase {
  const char* name;
  std::optional<std::string> file;  // nothing: no root file at all
  std::string root;
  std::string annotation;  // of cluster 3
};

TEST(CorpusPaths, RootLineAndClusterPaths) {
  const RootCase cases[] = {
      {"trailing slash", "/data/corpora/\n", "/data/corpora/",
       "/data/corpora/Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"no trailing slash is glued", "/data/corpora\n", "/data/corpora",
       "/data/corporaLumenar 3.0/C3/CST/Cluster3.xml"},
      {"backslashes and CR LF, only the first line", "D:\\corpora\\\r\nE:\\x\\\r\n",
       "D:/corpora/", "D:/corpora/Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"last line without LF", "rel/", "rel/", "rel/Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"empty file", "", "", "Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"missing file", std::nullopt, "", "Lumenar 3.0/C3/CST/Cluster3.xml"},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // With nothing in file the directory stays without a root file, which must read the same as an
    // empty one.
    if (c.file) test::write_file("Corpus_root_folder.txt", *c.file);
    std::string root = read_corpus_root();
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(annotation_path(root, 3), c.annotation);
  }
}

TEST(CorpusPaths, ClusterFolderAndSegmentedTexts) {
  EXPECT_EQ(cluster_folder("D:/corpora/", 12), "D:/corpora/Lumenar 3.0/C12");
  EXPECT_EQ(annotation_path("D:/corpora/", 12),
            "D:/corpora/Lumenar 3.0/C12/CST/Cluster12.xml");
  EXPECT_EQ(segmented_texts_folder("D:/corpora/", 12),
            "D:/corpora/Lumenar 3.0/C12/Textos-fonte segmentados/");
  // Neither argument is checked: an empty root gives a relative path, and -4 is printed with its
  // sign.
  EXPECT_EQ(segmented_texts_folder("", -4),
            "Lumenar 3.0/C-4/Textos-fonte segmentados/");
}

TEST(CorpusPaths, FixtureRootPointsAtTheFixtureCorpus) {
  test::TempDir dir;
  test::copy_tree(test::fixture("work"), dir.path());
  std::string root = read_corpus_root();
  EXPECT_EQ(root, "corpus/");
  EXPECT_TRUE(test::exists(annotation_path(root, 1)));
  EXPECT_TRUE(test::exists(segmented_texts_folder(root, 1) + "D3_C1_Jornal.txt.seg"));
}

}  // namespace
