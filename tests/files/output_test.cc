#include "files/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files_util.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace tessela;

bool is_symlink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Names left in a folder besides the outputs themselves.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

// The folder at path, open and ready for a set, or a failed test.
OutputFolder ready(const std::string& path, Diagnostics& d, const FileOps& files = system_files()) {
  OutputFolder folder;
  Status s = OutputFolder::open_given(path, files, folder);
  if (s.ok()) s = folder.recover(d);
  EXPECT_TRUE(s.ok()) << s.message();
  return folder;
}

TEST(OutputSet, WritesEveryFileAndLeavesNoTemporaryBehind) {
  test::TempDir dir;
  fs::create_directory("c1");
  test::write_file("c1/a.txt", "old a");
  OutputSet out;
  out.add("c1/a.txt", "new a\r\n");
  out.add("c1/b.txt", "new b\r\n");
  Diagnostics d;
  EXPECT_TRUE(out.commit(d, ready("c1", d)));
  EXPECT_EQ(d.text(), "");
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(test::read_file("c1/a.txt"), "new a\r\n");
  EXPECT_EQ(test::read_file("c1/b.txt"), "new b\r\n");
  EXPECT_TRUE(leftovers("c1").empty());
  out.add("top.txt", "top\r\n");
  EXPECT_TRUE(out.commit(d, ready("", d)));
  EXPECT_EQ(test::read_file("top.txt"), "top\r\n");
  EXPECT_TRUE(leftovers(".").empty());
}

// A file's bytes as pieces: its own, and views into long texts another
// keeps, in the order appended, whatever the lengths around the limit.
TEST(FileContent, HoldsItsBytesAndTheLongTextsItViewsInOrder) {
  const std::string kept_long(FileContent::kViewBytes, 'L');
  const std::string kept_short(FileContent::kViewBytes - 1, 's');
  struct Case {
    const char* what;
    std::vector<std::pair<bool, std::string>> appended;  // kept?, text
  };
  const Case cases[] = {
      {"nothing", {}},
      {"own bytes only", {{false, "D1_S2 "}, {false, "\r\n"}}},
      {"a long text alone", {{true, kept_long}}},
      {"a short text is copied", {{false, "a"}, {true, kept_short}, {false, "b"}}},
      {"long texts in a row, between own bytes",
       {{false, "<S1_D1>\r\n"},
        {true, kept_long},
        {true, kept_long},
        {false, "\r\n"},
        {true, kept_long}}},
      {"an empty kept text", {{true, ""}, {false, "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileContent content;
    std::string expected;
    for (const auto& [kept, text] : c.appended) {
      kept ? content.append_kept(text) : content.append(text);
      expected += text;
    }
    EXPECT_EQ(content.str(), expected);
    EXPECT_EQ(content.size(), expected.size());
    std::string written;
    size_t pieces = 0;
    EXPECT_TRUE(content
                    .write_pieces([&](std::string_view piece) {
                      written += piece;
                      ++pieces;
                      return Status();
                    })
                    .ok());
    EXPECT_EQ(written, expected);
  }
  // The first failure stops the writing, and is the result.
  FileContent content;
  content.append("a");
  content.append_kept(kept_long);
  content.append("b");
  int calls = 0;
  Status s = content.write_pieces([&](std::string_view) {
    ++calls;
    return Status::Error("disk full");
  });
  EXPECT_EQ(s.message(), "disk full");
  EXPECT_EQ(calls, 1);
}

// A file made of views is written byte for byte, and views survive the
// conversion of a set's contents.
TEST(OutputSet, WritesTheTextsAFileViews) {
  test::TempDir dir;
  fs::create_directory("c1");
  const std::string sentence(3 * FileContent::kViewBytes, 'x');
  FileContent ranking;
  ranking.append("D1_S1 ");
  ranking.append_kept(sentence);
  ranking.append("\r\n\r\n");
  OutputSet out;
  out.add("c1/r.txt", std::move(ranking));
  Diagnostics d;
  EXPECT_TRUE(out.commit(d, ready("c1", d)));
  EXPECT_EQ(test::read_file("c1/r.txt"), "D1_S1 " + sentence + "\r\n\r\n");
  FileContent twice;
  twice.append_kept(sentence);
  twice.append_kept(sentence);
  out.add("c1/t.txt", std::move(twice));
  out.convert_contents([](std::string text) { return text + "."; });
  EXPECT_TRUE(out.commit(d, ready("c1", d)));
  EXPECT_EQ(test::read_file("c1/t.txt"), sentence + sentence + ".");
  EXPECT_EQ(d.text(), "");
}

// Whole or not at all: a name that cannot be written leaves every file of
// the set as it was, the one behind a planted link above all.
TEST(OutputSet, ANameThatCannotBeWrittenLeavesTheWholeSetAsItWas) {
  struct Case {
    const char* what;
    void (*plant)();
    std::string message;
  };
  const Case cases[] = {
      {"a link", [] { ASSERT_EQ(::symlink("../victim", "c1/a.txt"), 0); },
       "error: cannot create 'c1/a.txt': it is a symbolic link\n"},
      {"a folder", [] { fs::create_directory("c1/a.txt"); },
       "error: cannot create 'c1/a.txt': Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file("victim", "precious");
    test::write_file("c1/b.txt", "old b");
    c.plant();
    OutputSet out;
    out.add("c1/a.txt", "new a");
    out.add("c1/b.txt", "new b");
    Diagnostics d;
    EXPECT_FALSE(out.commit(d, ready("c1", d)));
    EXPECT_EQ(d.text(), c.message +
                            "note: the other new file of 'c1/' is not written either, so that its "
                            "files stay those of one run\n");
    EXPECT_EQ(test::read_file("victim"), "precious");
    EXPECT_EQ(test::read_file("c1/b.txt"), "old b");
    EXPECT_TRUE(leftovers("c1").empty());
  }
}

// The machine's failures, injected where a test could not cause them (a
// folder root may write, a full disk, a failing one): each is named, every
// earlier file of the set stays, and no temporary file is left.
TEST(OutputSet, AFailureOfTheMachineLeavesTheWholeSetAsItWas) {
  struct Case {
    test::Fault fault;
    bool sync;
    std::string message;
  };
  const Case cases[] = {
      {{test::Op::kOpen, "/.b.txt.tessela-new", EACCES},
       false,
       "cannot create 'c1/b.txt': Permission denied"},
      {{test::Op::kWrite, "/.b.txt.tessela-new", ENOSPC},
       false,
       "cannot write 'c1/b.txt': No space left on device"},
      {{test::Op::kOpen, "/.a.txt.tessela-new", EMFILE},
       false,
       "cannot create 'c1/a.txt': Too many open files"},
      {{test::Op::kSync, "/.b.txt.tessela-new", EIO},
       true,
       "cannot write 'c1/b.txt': Input/output error"},
      {{test::Op::kWrite, "/.tessela-commit", ENOSPC},
       false,
       "cannot write 'c1/.tessela-commit': No space left on device; the files it was to list "
       "are left as they were"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::TempDir dir;
    test::write_file("c1/a.txt", "old a");
    test::write_file("c1/b.txt", "old b");
    const FileOps files = test::faulty_files({c.fault});
    Diagnostics d;
    OutputFolder folder = ready("c1", d, files);
    OutputSet out;
    out.add("c1/a.txt", "new a");
    out.add("c1/b.txt", "new b");
    CommitOptions options;
    options.sync = c.sync;
    EXPECT_FALSE(out.commit(d, folder, options));
    EXPECT_EQ(d.messages().front().text, c.message);
    EXPECT_EQ(test::read_file("c1/a.txt"), "old a");
    EXPECT_EQ(test::read_file("c1/b.txt"), "old b");
    EXPECT_TRUE(leftovers("c1").empty());
  }
}

// A run killed among its moves leaves them in its journal; the next run
// finishes them before anything else, so no set is left half old, half new.
TEST(OutputFolder, FinishesTheMovesOfAKilledRun) {
  test::TempDir dir;
  test::write_file("c1/a.txt", "new a");  // already moved by the killed run
  test::write_file("c1/b.txt", "old b");
  test::write_file("c1/.b.txt.tessela-new", "new b");
  test::write_file("c1/.tessela-commit", journal_text({{".a.txt.tessela-new", "a.txt", 5},
                                                       {".b.txt.tessela-new", "b.txt", 5}}));
  Diagnostics d;
  ready("c1", d);
  EXPECT_EQ(d.text(), "");
  EXPECT_EQ(test::read_file("c1/a.txt"), "new a");
  EXPECT_EQ(test::read_file("c1/b.txt"), "new b");
  EXPECT_TRUE(leftovers("c1").empty());
}

// Without --sync a power loss can leave a file empty or cut, under its
// final name or its temporary one; the journal recorded each size, so the
// next run notices. Such a set cannot be made whole, old or new: nothing
// is moved or removed, each damaged file is named with the way out, and
// the journal stays until the user removes it.
TEST(OutputFolder, ADamagedSetIsAnErrorAndItsJournalStays) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string damaged;
  };
  const Case cases[] = {
      {"a moved file cut short",
       {{"a.txt", ""}, {"b.txt", "new b"}},
       "'c1/a.txt' has 0 bytes where the run that wrote it recorded 5: it was cut short, most "
       "likely by a power loss"},
      {"a new file cut short before its move",
       {{"a.txt", "new a"}, {"b.txt", "old b"}, {".b.txt.tessela-new", "ne"}},
       "'c1/.b.txt.tessela-new' (the new 'b.txt') has 2 bytes where the run recorded 5: it was "
       "cut short, most likely by a power loss"},
      {"a moved file gone",
       {{"b.txt", "new b"}},
       "'c1/a.txt' is missing, though the interrupted run that wrote it had written it whole"},
  };
  const std::string journal =
      journal_text({{".a.txt.tessela-new", "a.txt", 5}, {".b.txt.tessela-new", "b.txt", 5}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    fs::create_directory("c1");
    for (const auto& [name, bytes] : c.files) test::write_file("c1/" + name, bytes);
    test::write_file("c1/.tessela-commit", journal);
    const auto before = fs::directory_iterator("c1");
    std::vector<std::string> names_before;
    for (const auto& e : before) names_before.push_back(e.path().filename().string());
    OutputFolder folder;
    ASSERT_TRUE(OutputFolder::open_given("c1", system_files(), folder).ok());
    Diagnostics d;
    const Status s = folder.recover(d);
    EXPECT_EQ(s.message(),
              "'c1/.tessela-commit': the files of an interrupted run are damaged: " + c.damaged +
                  "; nothing is moved and nothing is written into 'c1/' while the "
                  "journal is there: look at them, then remove "
                  "'c1/.tessela-commit' and run again, which writes them anew");
    EXPECT_EQ(test::read_file("c1/.tessela-commit"), journal);
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(test::read_file("c1/" + name), bytes);
    std::vector<std::string> names_after;
    for (const auto& e : fs::directory_iterator("c1")) {
      names_after.push_back(e.path().filename().string());
    }
    std::sort(names_before.begin(), names_before.end());
    std::sort(names_after.begin(), names_after.end());
    EXPECT_EQ(names_after, names_before);
    // Once the user has removed the journal, a run writes the set anew.
    ASSERT_EQ(::unlink("c1/.tessela-commit"), 0);
    OutputFolder again;
    ASSERT_TRUE(OutputFolder::open_given("c1", system_files(), again).ok());
    EXPECT_TRUE(again.recover(d).ok());
    OutputSet out;
    out.add("c1/a.txt", "new a");
    out.add("c1/b.txt", "new b");
    EXPECT_TRUE(out.commit(d, again));
    EXPECT_EQ(test::read_file("c1/a.txt"), "new a");
    EXPECT_TRUE(leftovers("c1").empty());
  }
}

// A journal names only what the run that wrote it owns: anything else is
// refused whole, nothing is moved, and the journal stays for the user.
TEST(OutputFolder, APlantedJournalIsRefusedAndNothingMoves) {
  const std::string cut = journal_text({{".a.txt.tessela-new", "a.txt", 3}});
  struct Case {
    const char* what;
    std::string journal;
    std::string why;
  };
  const Case cases[] = {
      {"the old tab-separated form", "c1/.a.txt.tessela-new\tc1/a.txt\n",
       "it does not start with \"tessela-commit 1\", so it is no journal this program wrote"},
      {"an absolute path", journal_text({{"/etc/.passwd.tessela-new", "/etc/passwd", 3}}),
       "entry 1: it moves '/etc/.passwd.tessela-new' onto '/etc/passwd', which is not a "
       "temporary file of this program onto its own name in the journal's folder"},
      {"a path up", journal_text({{"../.a.txt.tessela-new", "../a.txt", 3}}),
       "entry 1: it moves '../.a.txt.tessela-new' onto '../a.txt', which is not a temporary "
       "file of this program onto its own name in the journal's folder"},
      {"another file's temporary", journal_text({{".b.txt.tessela-new", "a.txt", 3}}),
       "entry 1: it moves '.b.txt.tessela-new' onto 'a.txt', which is not a temporary file of "
       "this program onto its own name in the journal's folder"},
      {"a folder", journal_text({{".d.tessela-new", "d", 3}}),
       "entry 1: '.d.tessela-new': Is a directory"},
      {"a link", journal_text({{".l.tessela-new", "l", 3}}),
       "entry 1: '.l.tessela-new': it is a symbolic link"},
      {"a NUL in a name", journal_text({{std::string(".a\0b.tessela-new", 16), "a", 3}}),
       "entry 1: it moves '.a\\x00b.tessela-new' onto 'a', which is not a temporary file of "
       "this program onto its own name in the journal's folder"},
      {"a cut entry", cut.substr(0, cut.size() - 4),
       "entry 1 is cut short or is not an entry of this program"},
      {"a damaged entry", cut.substr(0, cut.size() - 2) + "0\n",
       "entry 1: its checksum does not match (the entry is damaged)"},
      {"an empty file", "",
       "it does not start with \"tessela-commit 1\", so it is no journal "
       "this program wrote"},
      {"a header alone", "tessela-commit 1\n", "it lists no move"},
      {"a huge file", "tessela-commit 1\n" + std::string(kMaxJournalBytes, 'x'),
       "it has 65553 bytes, more than any run writes (65536)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file("c1/a.txt", "old");
    test::write_file("c1/.a.txt.tessela-new", "new");
    test::write_file("c1/.b.txt.tessela-new", "new");
    fs::create_directories("c1/.d.tessela-new");
    test::write_file("c1/d", "old");
    ASSERT_EQ(::symlink("../victim", "c1/.l.tessela-new"), 0);
    test::write_file("victim", "precious");
    test::write_file("c1/.tessela-commit", c.journal);
    OutputFolder folder;
    ASSERT_TRUE(OutputFolder::open_given("c1", system_files(), folder).ok());
    Diagnostics d;
    d.error(folder.recover(d).message());
    EXPECT_EQ(d.text(), "error: 'c1/.tessela-commit': " + c.why +
                            "; the journal is kept for you to look at, and nothing is written "
                            "into 'c1/' while it is there\n");
    EXPECT_EQ(test::read_file("c1/a.txt"), "old");
    EXPECT_EQ(test::read_file("c1/d"), "old");
    EXPECT_EQ(test::read_file("victim"), "precious");
    EXPECT_EQ(test::read_file("c1/.tessela-commit"), c.journal);
    EXPECT_TRUE(fs::exists("c1/.a.txt.tessela-new"));
  }
}

TEST(OutputFolder, AJournalThatIsALinkIsNotReadThroughIt) {
  test::TempDir dir;
  test::write_file("c1/a.txt", "old");
  test::write_file("c1/.a.txt.tessela-new", "new");
  test::write_file("elsewhere", journal_text({{".a.txt.tessela-new", "a.txt", 3}}));
  ASSERT_EQ(::symlink("../elsewhere", "c1/.tessela-commit"), 0);
  OutputFolder folder;
  ASSERT_TRUE(OutputFolder::open_given("c1", system_files(), folder).ok());
  Diagnostics d;
  EXPECT_EQ(folder.recover(d).message(),
            "'c1/.tessela-commit': it is a symbolic link; the journal is kept for you to look "
            "at, and nothing is written into 'c1/' while it is there");
  EXPECT_EQ(test::read_file("c1/a.txt"), "old");
  EXPECT_TRUE(is_symlink("c1/.tessela-commit"));
}

// The form on the disk, which a journal left by one version must keep for
// the next: a header with the version, then per move the two names, each
// after its length, the size written and the entry's CRC-32.
TEST(Journal, ItsFormIsAVersionedHeaderAndChecksummedEntries) {
  EXPECT_EQ(journal_text({{".a.txt.tessela-new", "a.txt", 4}, {".b.txt.tessela-new", "b.txt", 0}}),
            "tessela-commit 1\n"
            "move 18:.a.txt.tessela-new 5:a.txt 4 8021c465\n"
            "move 18:.b.txt.tessela-new 5:b.txt 0 05303722\n");
}

// Names are length-prefixed: a tab or a line end in one splits nothing.
TEST(Journal, NamesOfAnyBytesReadBackAsWritten) {
  const std::vector<JournalEntry> written = {
      {temporary_name("a\tb.txt"), "a\tb.txt", 12},
      {temporary_name("c\nd 5:x.txt"), "c\nd 5:x.txt", 0},
  };
  std::vector<JournalEntry> read;
  ASSERT_TRUE(parse_journal(journal_text(written), read).ok());
  ASSERT_EQ(read.size(), 2u);
  for (size_t k = 0; k < read.size(); ++k) {
    EXPECT_EQ(read[k].temporary, written[k].temporary);
    EXPECT_EQ(read[k].final_name, written[k].final_name);
    EXPECT_EQ(read[k].size, written[k].size);
  }
}

// Temporary files that killed runs left, whatever their final name, go
// when a run next writes into their folder; nothing else does.
TEST(OutputFolder, RemovesTheTemporaryFilesKilledRunsLeft) {
  test::TempDir dir;
  test::write_file("c1/.resCluster1_TC 0.50.txt.tessela-new", "half");
  test::write_file("victim", "precious");
  ASSERT_EQ(::symlink("../victim", "c1/.x.tessela-new"), 0);
  fs::create_directories("c1/.folder.tessela-new");
  test::write_file("c1/.hidden", "mine");
  test::write_file("c1/.tessela-new", "not a temporary of a name");
  Diagnostics d;
  ready("c1", d);
  std::vector<std::string> left = leftovers("c1");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".folder.tessela-new", ".hidden", ".tessela-new"}));
  EXPECT_EQ(test::read_file("victim"), "precious");
}

TEST(OutputFolder, AFolderOfItsOwnIsMadeAndNeverReachedThroughALink) {
  test::TempDir dir;
  OutputFolder folder;
  EXPECT_TRUE(OutputFolder::open_owned("runs/a", true, system_files(), folder).ok());
  EXPECT_EQ(folder.prefix(), "runs/a/");
  EXPECT_TRUE(fs::is_directory("runs/a"));
  fs::create_directory("elsewhere");
  ASSERT_EQ(::symlink("elsewhere", "link"), 0);
  EXPECT_EQ(OutputFolder::open_owned("link/a", true, system_files(), folder).message(),
            "cannot write into 'link': it is a symbolic link");
  EXPECT_FALSE(fs::exists("elsewhere/a"));
  ASSERT_EQ(::symlink("../elsewhere", "runs/a/C1"), 0);
  ASSERT_TRUE(OutputFolder::open_owned("runs/a", true, system_files(), folder).ok());
  OutputFolder child;
  EXPECT_EQ(OutputFolder::open_child(folder, "C1", true, child).message(),
            "cannot write into 'runs/a/C1': it is a symbolic link");
  test::write_file("file", "x");
  EXPECT_EQ(OutputFolder::open_owned("file/C1", true, system_files(), folder).message(),
            "cannot write into 'file': not a folder");
}

TEST(OutputFolder, ASecondLockOnTheSameFolderFailsAtOnce) {
  test::TempDir dir;
  OutputFolder first, second;
  ASSERT_TRUE(OutputFolder::open_given("", system_files(), first).ok());
  ASSERT_TRUE(OutputFolder::open_given(".", system_files(), second).ok());
  ASSERT_TRUE(first.lock().ok());
  EXPECT_EQ(
      second.lock().message(),
      "another run is writing into '.', or into a folder inside it; wait for it to end, or work in "
      "another folder");
  first = OutputFolder();
  EXPECT_TRUE(second.lock().ok());
}

// A page is known to be writable before the long work that makes it.
TEST(PendingFile, TheTemporaryFileIsMadeAtOnceAndGoesUnlessCommitted) {
  test::TempDir dir;
  test::write_file("page.html", "old");
  OutputFolder folder;
  ASSERT_TRUE(OutputFolder::open_given("", system_files(), folder).ok());
  {
    PendingFile page;
    ASSERT_TRUE(PendingFile::create(folder, "page.html", page).ok());
    EXPECT_TRUE(fs::exists(".page.html.tessela-new"));
  }
  EXPECT_TRUE(leftovers(".").empty());
  PendingFile page;
  ASSERT_TRUE(PendingFile::create(folder, "page.html", page).ok());
  EXPECT_TRUE(page.commit("new").ok());
  EXPECT_EQ(test::read_file("page.html"), "new");
  EXPECT_TRUE(leftovers(".").empty());
  fs::create_directory("folder.html");
  PendingFile refused;
  EXPECT_EQ(PendingFile::create(folder, "folder.html", refused).message(),
            "cannot create 'folder.html': Is a directory");
}

}  // namespace
