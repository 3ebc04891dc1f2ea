/*
 * Checks the writing of output files as a set, the journal that lets a later run finish
 * interrupted moves, the lock on a folder and the making of folders. add() collects files and
 * commit() puts them at their names by way of temporaries called .NAME.tessela-new in the same
 * folder. The tests use relative names, so each makes its TempDir before it touches a file.
 */
#include "base/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace tessela;

bool is_symlink(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself, where stat would follow it and never report one. A missing
  // path gives false.
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Names left in a folder besides the outputs themselves.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    // Temporaries and the journal start with a dot, and directory_iterator leaves out "." and
    // "..", so each such name is a real leftover. Subfolders are not entered, so callers ask for
    // each folder by itself.
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

TEST(OutputSet, WritesEveryFileAndLeavesNoTemporaryBehind) {
  test::TempDir dir;
  fs::create_directory("c1");
  test::write_file("c1/a.txt", "old a");
  OutputSet out;
  out.add("c1/a.txt", "new a\r\n");
  out.add("c1/b.txt", "new b\r\n");
  out.add("top.txt", "top\r\n");
  Diagnostics d;
  EXPECT_TRUE(out.commit(d));
  EXPECT_EQ(d.text(), "");
  // A commit that succeeds leaves the set empty.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(test::read_file("c1/a.txt"), "new a\r\n");
  EXPECT_EQ(test::read_file("c1/b.txt"), "new b\r\n");
  EXPECT_EQ(test::read_file("top.txt"), "top\r\n");
  EXPECT_TRUE(leftovers("c1").empty());
  EXPECT_TRUE(leftovers(".").empty());
}

// A link planted at an output name must not carry the output elsewhere.
TEST(OutputSet, RefusesAFinalNameThatIsASymbolicLink) {
  test::TempDir dir;
  test::write_file("victim", "precious");
  ASSERT_EQ(::symlink("victim", "out.txt"), 0);
  OutputSet out;
  out.add("out.txt", "summary");
  out.add("other.txt", "other");
  Diagnostics d;
  EXPECT_FALSE(out.commit(d));
  EXPECT_EQ(d.text(), "error: cannot create 'out.txt': it is a symbolic link\n");
  EXPECT_EQ(test::read_file("victim"), "precious");
  EXPECT_TRUE(is_symlink("out.txt"));
  // One refused name makes commit() return false but does not hold back the other files.
  EXPECT_EQ(test::read_file("other.txt"), "other");
}

TEST(OutputSet, AFileThatCannotBeWrittenKeepsItsPreviousContent) {
  test::TempDir dir;
  fs::create_directory("folder.txt");
  test::write_file("keep.txt", "old");
  OutputSet out;
  out.add("folder.txt", "x");
  out.add("no/such/place.txt", "x");
  out.add("keep.txt", "new");
  Diagnostics d;
  EXPECT_FALSE(out.commit(d));
  EXPECT_EQ(d.text(),
            "error: cannot create 'folder.txt': Is a directory\n"
            "error: cannot create 'no/such/place.txt': No such file or directory\n");
  EXPECT_TRUE(fs::is_directory("folder.txt"));
  // This name can be written, so it gets its new content although the two before it failed.
  EXPECT_EQ(test::read_file("keep.txt"), "new");
}

// A run killed among its moves leaves them in its journal; the next run
// finishes them before anything else, so no set is left half old, half new.
TEST(CommitJournal, FinishesTheMovesOfAKilledRun) {
  test::TempDir dir;
  fs::create_directory("c1");
  test::write_file("c1/a.txt", "new a");  // already moved by the killed run
  test::write_file("c1/b.txt", "old b");
  test::write_file("c1/.b.txt.tessela-new", "new b");
  // One move per line, the temporary and the final name parted by a tab. The temporary of a.txt no
  // longer exists because its move was done, and open() must take that as finished, not as an
  // error.
  test::write_file(".tessela-commit",
                   "c1/.a.txt.tessela-new\tc1/a.txt\nc1/.b.txt.tessela-new\tc1/b.txt\n");
  CommitJournal journal(".");
  Diagnostics d;
  ASSERT_TRUE(journal.open(d).ok());
  EXPECT_EQ(test::read_file("c1/a.txt"), "new a");
  EXPECT_EQ(test::read_file("c1/b.txt"), "new b");
  EXPECT_TRUE(leftovers("c1").empty());
  OutputSet out;
  out.add("c1/c.txt", "c");
  out.add("c1/a.txt", "newer a");
  EXPECT_TRUE(out.commit(d, journal));
  // The journal lists the moves in the order of add() and stays on disk after commit(); it is gone
  // only after close(), as the check for leftovers below shows.
  EXPECT_EQ(test::read_file(".tessela-commit"),
            "c1/.c.txt.tessela-new\tc1/c.txt\nc1/.a.txt.tessela-new\tc1/a.txt\n");
  journal.close();
  EXPECT_EQ(test::read_file("c1/a.txt"), "newer a");
  EXPECT_TRUE(leftovers(".").empty());
  EXPECT_EQ(d.text(), "");
}

TEST(OutputSet, ALeftoverTemporaryFileIsReplacedNotFollowed) {
  test::TempDir dir;
  test::write_file("victim", "precious");
  // The link sits at the very name commit() uses for its temporary. Writing through it would
  // overwrite victim.
  ASSERT_EQ(::symlink("victim", ".out.txt.tessela-new"), 0);
  OutputSet out;
  out.add("out.txt", "summary");
  Diagnostics d;
  EXPECT_TRUE(out.commit(d));
  EXPECT_EQ(test::read_file("out.txt"), "summary");
  EXPECT_EQ(test::read_file("victim"), "precious");
}

TEST(FolderLock, ASecondLockOnTheSameFolderFailsAtOnce) {
  test::TempDir dir;
  FolderLock first, second;
  ASSERT_TRUE(FolderLock::take(".", first).ok());
  EXPECT_EQ(FolderLock::take(".", second).message(),
            "another run is writing into '.'; wait for it to end, or work in another folder");
  // Assigning an empty lock releases the one held, so the folder can be taken again.
  first = FolderLock();
  EXPECT_TRUE(FolderLock::take(".", second).ok());
}

TEST(MakeFolders, CreatesTheMissingFoldersOnTheWay) {
  test::TempDir dir;
  EXPECT_TRUE(make_folders("runs/a/C1").ok());
  EXPECT_TRUE(fs::is_directory("runs/a/C1"));
  // Folders that exist already are no error.
  EXPECT_TRUE(make_folders("runs/a/C1").ok());
  test::write_file("file", "x");
  // A regular file stands where a folder is needed, so nothing can be made below it.
  EXPECT_FALSE(make_folders("file/C1").ok());
}

}  // namespace
