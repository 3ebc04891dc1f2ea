#include "corpus/corpus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files_util.h"
#include "test_util.h"

namespace {

using namespace tessela;

TEST(CorpusRoot, RootLineAndClusterPaths) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no root file at all
    std::string root;
    bool found;
    std::string annotation;  // of cluster 3
  };
  const Case cases[] = {
      {"trailing slash", "/data/corpora/\n", "/data/corpora/", true,
       "/data/corpora/Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"no trailing slash is glued", "/data/corpora\n", "/data/corpora", true,
       "/data/corporaLumenar 3.0/C3/CST/Cluster3.xml"},
      {"backslashes and CR LF, only the first line", "D:\\corpora\\\r\nE:\\x\\\r\n", "D:/corpora/",
       true, "D:/corpora/Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"last line without LF", "rel/", "rel/", true, "rel/Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"empty file", "", "", true, "Lumenar 3.0/C3/CST/Cluster3.xml"},
      {"missing file", std::nullopt, "", false, "Lumenar 3.0/C3/CST/Cluster3.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.file) test::write_file(kCorpusRootFile, *c.file);
    CorpusRoot root;
    ASSERT_TRUE(read_corpus_root(root).ok());
    EXPECT_EQ(root.root, c.root);
    EXPECT_EQ(root.file_found, c.found);
    EXPECT_EQ(annotation_path(root.root, 3), c.annotation);
  }
}

// A NUL would cut every path at it, and the annotation file could then be
// read as a text and overwritten by the outputs.
TEST(CorpusRoot, ControlCharactersAndOverlongLinesAreRefused) {
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  // The explicit length keeps the bytes behind the NUL; a std::string built from the bare literal
  // would end after "corpus/".
  const Case cases[] = {
      {"NUL", std::string("corpus/\0Lumenar 3.0/C1/CST/Cluster1.xml\n", 41),
       "'Corpus_root_folder.txt': the corpus root holds a control character (shown as '?'): "
       "\"corpus/?Lumenar 3.0/C1/CST/Cluster1.xml\""},
      {"tab", "cor\tpus/\n",
       "'Corpus_root_folder.txt': the corpus root holds a control character (shown as '?'): "
       "\"cor?pus/\""},
      {"a line longer than any path", std::string(5000, 'a'),
       "'Corpus_root_folder.txt': its first line is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file(kCorpusRootFile, c.file);
    CorpusRoot root;
    EXPECT_EQ(read_corpus_root(root).message(), c.message);
  }
}

TEST(CorpusPaths, ClusterFolderAndSegmentedTexts) {
  EXPECT_EQ(cluster_folder("D:/corpora/", 12), "D:/corpora/Lumenar 3.0/C12");
  EXPECT_EQ(annotation_path("D:/corpora/", 12), "D:/corpora/Lumenar 3.0/C12/CST/Cluster12.xml");
  EXPECT_EQ(segmented_texts_folder("D:/corpora/", 12),
            "D:/corpora/Lumenar 3.0/C12/Textos-fonte segmentados/");
  // An empty root gives a relative path, and a negative number keeps its sign.
  EXPECT_EQ(segmented_texts_folder("", -4), "Lumenar 3.0/C-4/Textos-fonte segmentados/");
}

}  // namespace

namespace {

// Only folders named C<N> that hold CST/Cluster<N>.xml are clusters, and
// they come in numeric order, not in the order of their names.
TEST(ListClusters, FoldersWithTheirAnnotationFileInNumericOrder) {
  test::TempDir dir;
  const std::string corpus = "r/Lumenar 3.0/";
  for (const char* n : {"10", "2", "1", "0"}) {
    test::write_file(corpus + "C" + n + "/CST/Cluster" + n + ".xml", "<a/>");
  }
  test::write_file(corpus + "C3/Textos-fonte segmentados/D1_C3_x.txt", "texto\n");  // no annotation
  test::write_file(corpus + "C04/CST/Cluster4.xml", "<a/>");  // a leading zero
  test::write_file(corpus + "C5/CST/Cluster6.xml", "<a/>");   // another cluster's file
  test::write_file(corpus + "Cx/CST/Clusterx.xml", "<a/>");   // no number
  test::write_file(corpus + "C99999999999/CST/Cluster99999999999.xml", "<a/>");  // past 32 bits
  std::filesystem::create_directories(corpus + "C7/CST/Cluster7.xml");  // a folder, no file
  std::vector<int32_t> clusters = {42};
  ASSERT_TRUE(list_clusters("r/", clusters).ok());
  EXPECT_EQ(clusters, (std::vector<int32_t>{42, 0, 1, 2, 10}));
}

TEST(ListClusters, ACorpusFolderThatCannotBeReadIsNamed) {
  test::TempDir dir;
  std::vector<int32_t> clusters;
  Status s = list_clusters("nowhere/", clusters);
  EXPECT_EQ(s.message(),
            "'nowhere/Lumenar 3.0': cannot read the corpus folder: " + test::reason(ENOENT));
  EXPECT_TRUE(clusters.empty());
}

// A listing the machine breaks off, or an annotation file it cannot tell
// is there, fails the listing: a run over the clusters found would look
// whole and leave some out.
TEST(ListClusters, AMachineThatFailsTheListingFailsIt) {
  test::TempDir dir;
  for (const char* n : {"1", "2"}) {
    test::write_file(std::string("r/Lumenar 3.0/C") + n + "/CST/Cluster" + n + ".xml", "<a/>");
  }
  const std::string folder = "'r/Lumenar 3.0': cannot read the corpus folder: ";
  struct Case {
    test::Fault fault;
    std::string message;
  };
  const Case cases[] = {
      {{test::Op::kOpen, "Lumenar 3.0", EMFILE}, folder + test::reason(EMFILE)},
      {{test::Op::kList, "Lumenar 3.0", EIO}, folder + test::reason(EIO)},
      {{test::Op::kStat, "Cluster2.xml", EIO},
       "'r/Lumenar 3.0/C2/CST/Cluster2.xml': " + test::reason(EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<int32_t> clusters;
    Status s = list_clusters("r/", clusters, test::faulty_files({c.fault}));
    EXPECT_EQ(s.message(), c.message);
    EXPECT_TRUE(clusters.empty());
  }
  // A file that is not there is no failure of the machine.
  std::vector<int32_t> clusters;
  EXPECT_TRUE(
      list_clusters("r/", clusters, test::faulty_files({{test::Op::kStat, "Cluster2", ENOENT}}))
          .ok());
  EXPECT_EQ(clusters, std::vector<int32_t>{1});
}

// A list that is not empty wins over the range: with three listed, 1 to 1 still counts 3.
// Positions start at 0, so position 3 from cluster 2 is cluster 5.
TEST(RunClusters, TheListedOnesOrTheRange) {
  const std::vector<int32_t> none, listed = {3, 8, 20};
  EXPECT_EQ(run_cluster_count(2, 5, none), 4);
  EXPECT_EQ(run_cluster_count(5, 2, none), 0);
  // Both ends count, so this range has 2147483648 clusters, one more than int32_t can hold.
  EXPECT_EQ(run_cluster_count(0, std::numeric_limits<int32_t>::max(), none), int64_t{1} << 31);
  EXPECT_EQ(run_cluster_at(2, none, 3), 5);
  EXPECT_EQ(run_cluster_count(1, 1, listed), 3);
  EXPECT_EQ(run_cluster_at(1, listed, 2), 20);
}

}  // namespace
