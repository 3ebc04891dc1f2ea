#include "annotate/writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "annotate/import.h"
#include "base/diagnostics.h"
#include "files_util.h"
#include "test_util.h"

namespace tessela {
namespace {

const std::string kFile = "corpus/Lumenar 3.0/C3/CST/Cluster3.xml";

TEST(AnnotationWriter, MakesTheFolderAndWritesTheFile) {
  test::TempDir dir;
  test::write_file("corpus/Lumenar 3.0/C3/Textos-fonte segmentados/D1_C3_a.txt", "A.\n");
  Diagnostics diagnostics;
  ASSERT_TRUE(write_annotation(3, "corpus/", "new", false, diagnostics).ok());
  EXPECT_EQ(test::read_file(kFile), "new");
  EXPECT_EQ(diagnostics.text(), "");
}

TEST(AnnotationWriter, LeavesAPersonsAnnotationAloneUnlessToldToReplaceIt) {
  test::TempDir dir;
  test::write_file(kFile, "human");
  Diagnostics diagnostics;
  const Status refused = write_annotation(3, "corpus/", "new", false, diagnostics);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.message().find("an annotation exists and is left alone"), std::string::npos);
  EXPECT_EQ(test::read_file(kFile), "human");
  EXPECT_FALSE(test::exists(kFile + ".old"));

  ASSERT_TRUE(write_annotation(3, "corpus/", "new", true, diagnostics).ok());
  EXPECT_EQ(test::read_file(kFile), "new");
  EXPECT_EQ(test::read_file(kFile + ".old"), "human");
  EXPECT_EQ(diagnostics.text(), "note: '" + kFile + "': the old one kept as '" + kFile + ".old'\n");
}

TEST(AnnotationWriter, AFailedReplacementLeavesTheOldFileAsItWasUnderItsName) {
  test::TempDir dir;
  test::write_file(kFile, "human");
  test::write_file(kFile + ".old", "an earlier one");
  for (const test::Op op : {test::Op::kWrite, test::Op::kRename}) {
    const FileOps full = test::faulty_files({{op, "Cluster3.xml", ENOSPC}});
    Diagnostics diagnostics;
    EXPECT_FALSE(write_annotation(3, "corpus/", "new", true, diagnostics, full).ok());
    EXPECT_EQ(test::read_file(kFile), "human");
    EXPECT_EQ(test::read_file(kFile + ".old"), "an earlier one");
    EXPECT_FALSE(test::exists(kFile + ".old2"));
  }
}

TEST(AnnotationWriter, RefusesWhatIsNoRegularFile) {
  test::TempDir dir;
  test::write_file(kFile + "/inside", "x");  // a folder where the file would be
  Diagnostics diagnostics;
  EXPECT_FALSE(write_annotation(3, "corpus/", "new", true, diagnostics).ok());
  EXPECT_EQ(test::read_file(kFile + "/inside"), "x");
}

TEST(Import, AFullDiskLeavesNoTextOfTheCluster) {
  test::TempDir dir;
  test::write_file("src/C1/a.txt", "Uma frase.\n");
  test::write_file("src/C1/b.txt", "Outra frase.\n");
  const FileOps full = test::faulty_files({{test::Op::kWrite, "D2_C1_b", ENOSPC}});
  Diagnostics diagnostics;
  size_t sentences = 0;
  EXPECT_FALSE(
      import_cluster({"src/C1/", 1}, "corpus/", 1 << 20, diagnostics, sentences, full).ok());
  EXPECT_FALSE(test::exists("corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D1_C1_a.txt.seg"));
  EXPECT_FALSE(test::exists("corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D2_C1_b.txt.seg"));
}

}  // namespace
}  // namespace tessela
