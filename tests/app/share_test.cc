// The data installed with the programs, as the test program finds it: the
// build tree keeps share/tessela beside its programs, this one included.
#include "app/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>

#include "evaluation/tokens.h"
#include "test_util.h"

namespace {

using namespace tessela;

TEST(Share, StopwordsByNameOrByPath) {
  struct Case {
    std::string value;
    bool listed;
  };
  const Case cases[] = {
      {"pt", true},        {"./pt", false},     // a file of the working folder named pt
      {"pt.txt", false},                        // a file name, not a list's
      {"lists/pt", false}, {"klingon", false},  // no such list: read as a file, which then says so
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bool listed = !c.listed;
    const std::string path = stopwords_path(c.value, share_folders(), listed);
    EXPECT_EQ(listed, c.listed);
    if (c.listed) {
      EXPECT_EQ(path, std::string(TESSELA_BINARY_DIR) + "/share/tessela/stopwords/pt.txt");
    } else {
      EXPECT_EQ(path, c.value);
    }
  }
}

// The Portuguese list: function words, and none of the words of its header.
TEST(Share, ThePortugueseListLeavesItsHeaderOut) {
  bool listed = false;
  std::unordered_set<std::string> words;
  ASSERT_TRUE(
      read_stopword_list(stopwords_path("pt", share_folders(), listed), 1 << 20, words).ok());
  // Words are kept as UTF-8, as split_words gives them.
  for (const char* word : {"de", "não", "à", "que", "pelas", "estão", "há"}) {
    EXPECT_EQ(words.count(word), 1u) << word;
  }
  for (const char* word : {"palavras", "lista", "formato", "frequency", "tessela", "mercado"}) {
    EXPECT_EQ(words.count(word), 0u) << word;
  }
  EXPECT_GT(words.size(), 250u);
  // Read as a user's file, the header's words would count.
  std::unordered_set<std::string> as_file;
  Diagnostics diagnostics;
  ASSERT_TRUE(read_stopwords(stopwords_path("pt", share_folders(), listed), 1 << 20,
                             TextEncoding::kWindows1252, diagnostics, as_file)
                  .ok());
  EXPECT_EQ(diagnostics.text(), "");  // the list is in the code page
  EXPECT_EQ(as_file.count("palavras"), 1u);
}

TEST(Share, TheDemoIsCopiedIntoANewOrEmptyFolderOnly) {
  test::TempDir dir;
  ASSERT_TRUE(copy_demo("new").ok());
  EXPECT_EQ(test::read_file("new/operatorsv.xml"),
            test::read_file(std::string(TESSELA_SOURCE_DIR) + "/demo/operatorsv.xml"));
  EXPECT_TRUE(test::exists("new/Debug1.txt"));
  EXPECT_TRUE(test::exists("new/corpus/Lumenar 3.0/C4/CST/Cluster4.xml"));
  test::write_file("empty/.keep", "");
  EXPECT_FALSE(copy_demo("empty").ok()) << "a hidden file is still a file";
  std::filesystem::remove("empty/.keep");
  EXPECT_TRUE(copy_demo("empty").ok());
  EXPECT_EQ(copy_demo("new").message(),
            "--demo: 'new' already exists and is not an empty folder; give a new one");
}

}  // namespace

namespace {

using namespace tessela;

// Every entry under root with its mode and, for a file, its bytes.
std::map<std::string, std::string> tree(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    struct stat info;
    ::lstat(e.path().c_str(), &info);
    std::string what = std::to_string(info.st_mode);
    if (S_ISREG(info.st_mode)) what += " " + test::read_file(e.path().string());
    entries[e.path().string()] = what;
  }
  return entries;
}

// A link planted in the copy while it is made, where a folder or a file is
// about to be, is never followed: the copy fails, and nothing outside the
// copy's folder changes (its files nor their modes).
TEST(Share, ALinkPlantedDuringTheDemoCopyIsNeverFollowed) {
  struct Case {
    const char* what;
    // Called with the name about to be made, in the copy's folder open at
    // folder, before it is made.
    std::function<void(int folder, const std::string& name, const std::string& outside)> plant;
  };
  const Case cases[] = {
      {"a link where a folder is to be made",
       [](int folder, const std::string& name, const std::string& outside) {
         if (name == "Lumenar 3.0") ::symlinkat(outside.c_str(), folder, name.c_str());
       }},
      {"a link where a file is to be made",
       [](int folder, const std::string& name, const std::string& outside) {
         if (name == "operatorsv.xml") {
           ::symlinkat((outside + "/victim.txt").c_str(), folder, name.c_str());
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string outside = dir.path() + "/outside";
    test::write_file(outside + "/victim.txt", "mine\n");
    ::chmod((outside + "/victim.txt").c_str(), 0400);
    const auto before = tree(outside);
    FileOps files = system_files();
    files.make_folder = [&c, &outside, system = files.make_folder](int folder, const char* name,
                                                                   mode_t mode) {
      c.plant(folder, name, outside);
      return system(folder, name, mode);
    };
    files.open = [&c, &outside, system = files.open](int folder, const char* name, int flags,
                                                     mode_t mode) {
      if (flags & O_CREAT) c.plant(folder, name, outside);
      return system(folder, name, flags, mode);
    };
    EXPECT_FALSE(copy_demo("copy", files).ok());
    EXPECT_EQ(tree(outside), before);
  }
}

// And --demo copies the modes it copies with the owner's right to write.
TEST(Share, TheDemoCopyIsTheOwnersToWrite) {
  test::TempDir dir;
  ASSERT_TRUE(copy_demo("copy").ok());
  for (const auto& e : std::filesystem::recursive_directory_iterator("copy")) {
    struct stat info;
    ASSERT_EQ(::lstat(e.path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) << e.path();
    EXPECT_EQ(info.st_mode & S_IWUSR, S_IWUSR) << e.path();
  }
}

}  // namespace
