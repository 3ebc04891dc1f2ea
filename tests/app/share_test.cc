// The data installed with the programs, as the test program finds it: the
// build tree keeps share/tessela beside its programs, this one included.
#include "app/share.h"

#include <gtest/gtest.h>

#include <filesystem>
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
