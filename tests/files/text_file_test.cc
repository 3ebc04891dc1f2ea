/*
 * Checks how bytes are split into lines and words, how files, folders and first lines are read,
 * and how a folder is listed. Tables of cases run under SCOPED_TRACE, so a failure names its case.
 * The tests on disk build small trees in a TempDir and compare exact messages, and several reuse
 * an output that already holds something to show that a failed call clears it. Failures that are
 * hard to bring about come from faulty_files.
 */
#include "files/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "base/words.h"
#include "files_util.h"
#include "test_util.h"

namespace {

using namespace tessela;
using Lines = std::vector<std::string>;

Lines lines_of(const TextLines& t) {
  Lines out;
  for (size_t k = 0; k < t.count(); ++k) out.emplace_back(t.line(k));
  return out;
}

TEST(TextLines, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // Only the one CR right before a line feed belongs to the line end, so "a\rb\r\r\n" keeps its
  // first two. A final line feed starts no further line: "um\ndois\n" gives two lines and "\n" a
  // single empty one. The case with a zero byte passes its lengths, 6 and 5, because a string
  // built from the bare literal would stop at the zero.
  const Case cases[] = {
      {"CR LF", "um\r\ndois\r\n", {"um", "dois"}},
      {"LF only", "um\ndois\n", {"um", "dois"}},
      {"last line without LF", "um\ndois", {"um", "dois"}},
      {"empty lines count", "um\r\n\r\n\ntr\xeas\r\n", {"um", "", "", "tr\xeas"}},
      {"lone CR is kept", "a\rb\r\r\n", {"a\rb\r"}},
      {"empty file", "", {}},
      {"one empty line", "\n", {""}},
      {"bytes kept as they are",
       std::string("\x93x\x00y\x94\n", 6),
       {std::string("\x93x\x00y\x94", 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_of(TextLines(std::string(c.bytes))), c.lines);
  }
}

// The words counted as the lines are found are the words of the line as
// given: not of its line end, nor of the line after it.
TEST(TextLines, CountsEachLinesWordsAsTheWordBudgetDoes) {
  // Each expected number is one more than the runs of spaces in the line: the third line has a run
  // before, between and after its two words, so 4, and the empty line counts 1. Tabs and an inner
  // CR separate nothing.
  const TextLines text(std::string("um dois\r\n\n  dois  espa\xe7os \r\na\tb\rc\r\n \n fim"));
  // This check must be fatal: the loop indexes expected up to text.count(), and a count above six
  // would read past the array.
  ASSERT_EQ(text.count(), 6u);
  const int32_t expected[] = {2, 1, 4, 1, 2, 2};
  for (size_t k = 0; k < text.count(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(text.words(k), expected[k]);
    EXPECT_EQ(text.words(k), WordsinString(text.line(k)));
  }
}

TEST(ReadFile, RefusesWhatIsNotARegularFileOrIsTooLarge) {
  test::TempDir dir;
  std::filesystem::create_directory("folder");
  test::write_file("big.txt", std::string(100, 'x'));
  struct Case {
    const char* path;
    uint64_t limit;
    std::string message;  // empty: read
  };
  // The limit is inclusive: 100 bytes are refused at 99 and read at 100. /dev/null is refused for
  // its kind, as a folder is.
  const Case cases[] = {
      {"missing.txt", 1000, "No such file or directory"},
      {"folder", 1000, "not a regular file"},
      {"/dev/null", 1000, "not a regular file"},
      {"big.txt", 99, "it has 100 bytes, more than the limit of 99"},
      {"big.txt", 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Old content shows that a refused read leaves bytes empty, not as they were.
    std::string bytes = "stale";
    Status s = read_file(c.path, c.limit, bytes);
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(bytes.size(), c.message.empty() ? 100u : 0u);
  }
}

// What read_visible_files gives: each file with its status, and its bytes
// and digest when it was read.
std::vector<std::string> shown(const std::vector<FolderFile>& files) {
  std::vector<std::string> out;
  for (const FolderFile& f : files) {
    out.push_back(f.path + ": " +
                  (f.status.ok() ? std::to_string(f.bytes.size()) + " bytes" : f.status.message()));
    // A file that failed carries no digest. A fatal ASSERT_EQ would not compile here, since the
    // function returns a value.
    EXPECT_EQ(f.sha256, f.status.ok() ? sha256_hex(f.bytes) : "") << f.path;
  }
  return out;
}

TEST(ReadVisibleFiles, ReadsTheFilesListVisibleFilesListsAsReadFileReadsThem) {
  test::TempDir dir;
  test::write_file("t/b.txt", std::string(200000, 'b'));  // more than one read
  test::write_file("t/a.txt", "a\r\n");
  test::write_file("t/empty", "");
  test::write_file("t/big", std::string(100, 'x'));
  test::write_file("t/.hidden", "editor's");
  std::filesystem::create_directory("t/folder");
  // A relative target is taken from the link's own folder, so t/link leads to t/a.txt but is
  // reported under its own name. The links to a folder and to nowhere are left out without an
  // error.
  std::filesystem::create_symlink("a.txt", "t/link");
  std::filesystem::create_symlink("folder", "t/folder-link");
  std::filesystem::create_symlink("nowhere", "t/dangling");
  std::vector<FolderFile> files;
  // A file over the limit fails alone: the call still returns ok, and the file keeps its place in
  // the list.
  ASSERT_TRUE(read_visible_files("t/", 99, files).ok());
  EXPECT_EQ(shown(files),
            (std::vector<std::string>{"t/a.txt: 3 bytes",
                                      "t/b.txt: it has 200000 bytes, more than the limit of 99",
                                      "t/big: it has 100 bytes, more than the limit of 99",
                                      "t/empty: 0 bytes", "t/link: 3 bytes"}));
  std::vector<std::string> listed;
  ASSERT_TRUE(list_visible_files("t/", listed).ok());
  std::vector<std::string> read;
  for (const FolderFile& f : files) read.push_back(f.path);
  EXPECT_EQ(read, listed);
  // The indexes below rely on name order and on each call replacing the list; if it appended, the
  // refused b.txt would still be at 1.
  ASSERT_TRUE(read_visible_files("t/", 1 << 20, files).ok());
  EXPECT_EQ(files[1].bytes, std::string(200000, 'b'));
  EXPECT_EQ(files[0].bytes, "a\r\n");

  EXPECT_EQ(read_visible_files("missing/", 99, files).message(), "No such file or directory");
  EXPECT_TRUE(files.empty());
}

TEST(ReadVisibleFiles, AFileTheMachineFailsToReadIsThatFilesAlone) {
  test::TempDir dir;
  test::write_file("t/a.txt", "a\n");
  test::write_file("t/b.txt", "b\n");
  struct Case {
    test::Fault fault;
    std::vector<std::string> shown;
    const char* folder_message;
  };
  // A fault on one file shows in that file's status and leaves the folder's message empty; a fault
  // on opening the folder becomes the message of the call, with no files listed.
  const Case cases[] = {
      {{test::Op::kRead, "t/a.txt", EIO}, {"t/a.txt: Input/output error", "t/b.txt: 2 bytes"}, ""},
      {{test::Op::kOpen, "t/b.txt", EMFILE},
       {"t/a.txt: 2 bytes", "t/b.txt: Too many open files"},
       ""},
      {{test::Op::kOpen, "/t", EMFILE}, {}, "Too many open files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.path_part);
    std::vector<FolderFile> files;
    const FileOps faulty = test::faulty_files({c.fault});
    EXPECT_EQ(read_visible_files("t/", 99, files, faulty).message(), c.folder_message);
    EXPECT_EQ(shown(files), c.shown);
    for (const FolderFile& f : files) {
      if (!f.status.ok()) {
        EXPECT_EQ(f.status.code(), StatusCode::kMachine);
      }
    }
  }
}

TEST(ReadFirstLine, ReadsNoFurtherThanTheFirstLineAndBoundsIt) {
  test::TempDir dir;
  test::write_file("two.txt", "corpus/\r\nsecond\r\n");
  test::write_file("long.txt", std::string(5000, 'a') + "\n");
  test::write_file("cr-only.txt", "root\r");
  std::string line;
  bool opened = false;
  EXPECT_TRUE(read_first_line("two.txt", 4096, line, opened).ok());
  EXPECT_EQ(line, "corpus/");
  EXPECT_TRUE(read_first_line("cr-only.txt", 4096, line, opened).ok());
  EXPECT_EQ(line, "root\r");
  Status s = read_first_line("long.txt", 4096, line, opened);
  EXPECT_EQ(s.message(), "its first line is longer than 4096 bytes");
  // A true value tells a file whose line was refused from one that could not be opened. It is
  // still true when the missing file is tried, so the last check also shows that the call resets
  // it.
  EXPECT_TRUE(opened);
  s = read_first_line("missing.txt", 4096, line, opened);
  EXPECT_EQ(s.message(), "No such file or directory");
  EXPECT_FALSE(opened);
}

// The regular files of a folder, hidden ones left out, links followed; a
// listing the machine breaks off is a failure with nothing listed, never
// the files it found before.
TEST(ListVisibleFiles, RegularFilesInNameOrderOrTheMachinesFailure) {
  test::TempDir dir;
  // Two of these must not be listed: .a.txt~ starts with a dot, and sub/c.txt lies a level down,
  // where the listing does not go.
  for (const char* name : {"b.txt", "a.txt", ".a.txt~", "sub/c.txt"}) {
    test::write_file(std::string("f/") + name, "x\n");
  }
  std::filesystem::create_symlink("a.txt", "f/link.txt");
  std::filesystem::create_symlink("nowhere", "f/broken.txt");
  std::vector<std::string> paths;
  ASSERT_TRUE(list_visible_files("f/", paths).ok());
  EXPECT_EQ(paths, (std::vector<std::string>{"f/a.txt", "f/b.txt", "f/link.txt"}));
  struct Case {
    test::Fault fault;
    StatusCode code;
    std::string message;
  };
  // EACCES on opening the folder gives kCannotOpen, while running out of descriptors is the
  // machine's failure. The kList fault lets the folder open and strikes when its entries are read.
  const Case cases[] = {
      {{test::Op::kOpen, "/f", EMFILE}, StatusCode::kMachine, test::reason(EMFILE)},
      {{test::Op::kList, "/f", EIO}, StatusCode::kMachine, test::reason(EIO)},
      {{test::Op::kOpen, "/f", EACCES}, StatusCode::kCannotOpen, test::reason(EACCES)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // In the first round paths still holds the three names listed above, so the emptiness check
    // shows they were dropped.
    Status s = list_visible_files("f/", paths, test::faulty_files({c.fault}));
    EXPECT_EQ(s.code(), c.code);
    EXPECT_EQ(s.message(), c.message);
    EXPECT_TRUE(paths.empty());
  }
}

TEST(AppendLine, EndsEveryLineWithCrLf) {
  std::string content;
  append_line(content, "um");
  append_line(content, "");
  EXPECT_EQ(content, "um\r\n\r\n");
}

}  // namespace
