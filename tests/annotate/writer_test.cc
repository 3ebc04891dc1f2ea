/*
 * Exercises writing a cluster's annotation and importing a cluster's articles against real files
 * in a temporary folder. The default TempDir enters its folder, so the relative paths used here
 * resolve inside it, and it has to be made before the first file. A failing disk is played by the
 * FileOps from faulty_files, which take an operation, part of a file name and an errno and go in
 * as the last argument. The tests then look at what is left on disk as well as at the status
 * returned.
 */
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
  // Only the texts' folder of C3 exists, so the writer has to make CST itself before Cluster3.xml
  // can go there.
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
  // The refused call used the same diagnostics, so this exact match also shows that the refusal
  // added no note.
  EXPECT_EQ(diagnostics.text(), "note: '" + kFile + "': the old one kept as '" + kFile + ".old'\n");
}

TEST(AnnotationWriter, AFailedReplacementLeavesTheOldFileAsItWasUnderItsName) {
  test::TempDir dir;
  test::write_file(kFile, "human");
  test::write_file(kFile + ".old", "an earlier one");
  // Both rounds share one folder: the rename round starts from what the write round left.
  for (const test::Op op : {test::Op::kWrite, test::Op::kRename}) {
    const FileOps full = test::faulty_files({{op, "Cluster3.xml", ENOSPC}});
    Diagnostics diagnostics;
    EXPECT_FALSE(write_annotation(3, "corpus/", "new", true, diagnostics, full).ok());
    EXPECT_EQ(test::read_file(kFile), "human");
    EXPECT_EQ(test::read_file(kFile + ".old"), "an earlier one");
    // With .old taken, .old2 is the name the next backup would get.
    EXPECT_FALSE(test::exists(kFile + ".old2"));
  }
}

// A machine that cannot tell whether the annotation is there leaves it
// alone, even where it may not be replaced.
TEST(AnnotationWriter, AnAnnotationThatCannotBeLookedAtIsLeftAlone) {
  test::TempDir dir;
  test::write_file(kFile, "human");
  // EIO says nothing about whether the file exists, so it must not pass for "no annotation here"
  // and let the write go ahead.
  const FileOps failing = test::faulty_files({{test::Op::kStat, "Cluster3.xml", EIO}});
  Diagnostics diagnostics;
  const Status s = write_annotation(3, "corpus/", "new", false, diagnostics, failing);
  EXPECT_EQ(s.code(), StatusCode::kMachine);
  EXPECT_EQ(s.message(), "'" + kFile + "': " + test::reason(EIO));
  EXPECT_EQ(test::read_file(kFile), "human");
}

// Importing makes every folder on the way to the cluster's texts, and
// says which one it could not make.
TEST(Import, MakesTheFoldersOnTheWayOrNamesTheOneItCannot) {
  test::TempDir dir;
  test::write_file("src/C1/a.txt", "Uma frase.\n");
  // C2 is a regular file, so making a folder below it gives ENOTDIR.
  test::write_file("corpus/Lumenar 3.0/C2", "a file where a folder goes");
  Diagnostics diagnostics;
  size_t sentences = 0;
  ASSERT_TRUE(import_cluster({"src/C1/", 1}, "corpus/", 1 << 20, diagnostics, sentences).ok());
  EXPECT_TRUE(test::exists("corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D1_C1_a.txt.seg"));
  const Status s = import_cluster({"src/C1/", 2}, "corpus/", 1 << 20, diagnostics, sentences);
  EXPECT_EQ(s.message(),
            "'corpus/Lumenar 3.0/C2/Textos-fonte segmentados/': cannot make the "
            "folder: " +
                test::reason(ENOTDIR));
}

TEST(AnnotationWriter, RefusesWhatIsNoRegularFile) {
  test::TempDir dir;
  test::write_file(kFile + "/inside", "x");  // a folder where the file would be
  Diagnostics diagnostics;
  // Permission to replace covers a file only; a folder of that name is neither replaced nor moved
  // aside.
  EXPECT_FALSE(write_annotation(3, "corpus/", "new", true, diagnostics).ok());
  EXPECT_EQ(test::read_file(kFile + "/inside"), "x");
}

TEST(Import, AFullDiskLeavesNoTextOfTheCluster) {
  test::TempDir dir;
  test::write_file("src/C1/a.txt", "Uma frase.\n");
  test::write_file("src/C1/b.txt", "Outra frase.\n");
  // The fault matches only the second text, so the import fails after the first one, D1_C1_a, has
  // met no error; that one must not remain either.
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
