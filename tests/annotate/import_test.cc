/*
 * Checks how raw articles become a cluster's segmented texts: their bytes are recognized and
 * turned into Windows-1252, their folders get cluster numbers, and their sentences are written one
 * to a line under corpus names. Decoding and naming are tested on strings alone; planning and
 * importing work on small trees of files, addressed by relative paths once the TempDir is made.
 * The import tests look at the files written, the count of sentences and the diagnostics, and also
 * at what must not be written when an import is refused.
 */
#include "annotate/import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "test_util.h"

namespace tessela {
namespace {

// One article: the bytes as found, and the encoding, converted text and count of lost characters
// that decoding must give.
struct EncodingCase {
  const char* what;
  std::string bytes;
  ArticleEncoding encoding;
  std::string text;  // Windows-1252
  size_t unmapped;
};

TEST(Import, FindsEachArticleEncoding) {
  // A byte-order mark makes even pure ASCII count as UTF-8, and is itself removed. A lone \xE9
  // before "m" is not valid UTF-8, so that text is taken as Windows-1252. Literals are split after
  // an escape where the next letter is a hex digit, which the escape would otherwise swallow.
  const EncodingCase cases[] = {
      {"ASCII", "Chuva forte.\n", ArticleEncoding::kAscii, "Chuva forte.\n", 0},
      {"UTF-8", "Ningu\xC3\xA9m se feriu.\n", ArticleEncoding::kUtf8, "Ningu\xE9m se feriu.\n", 0},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF"
       "a\xC3\xA7\xC3\xA3o",
       ArticleEncoding::kUtf8, "a\xE7\xE3o", 0},
      {"UTF-8 with a byte-order mark and ASCII letters alone",
       "\xEF\xBB\xBF"
       "Chuva forte.\n",
       ArticleEncoding::kUtf8, "Chuva forte.\n", 0},
      {"UTF-8 curly quotes and dashes", "\xE2\x80\x9CSim\xE2\x80\x9D \xE2\x80\x94 disse",
       ArticleEncoding::kUtf8, "\x93Sim\x94 \x97 disse", 0},
      {"UTF-8 beyond the code page", "Tóquio \xE6\x9D\xB1\xE4\xBA\xAC", ArticleEncoding::kUtf8,
       "T\xF3quio ??", 2},
      {"Windows-1252", "Ningu\xE9m se feriu, disse o \x93prefeito\x94.",
       ArticleEncoding::kWindows1252, "Ningu\xE9m se feriu, disse o \x93prefeito\x94.", 0},
  };
  for (const EncodingCase& c : cases) {
    // decode_article converts in place, so it works on a copy.
    std::string bytes = c.bytes;
    ArticleEncoding encoding = ArticleEncoding::kAscii;
    // No case expects 99, so a call that leaves the count unset is noticed.
    size_t unmapped = 99;
    ASSERT_TRUE(decode_article(bytes, encoding, unmapped).ok()) << c.what;
    EXPECT_EQ(encoding, c.encoding) << c.what;
    EXPECT_EQ(bytes, c.text) << c.what;
    EXPECT_EQ(unmapped, c.unmapped) << c.what;
  }
}

TEST(Import, RefusesWhatIsNoText) {
  // The lengths are given because a literal alone would end at its first NUL byte. Zero bytes and
  // the control character \x01 both mark bytes that are no text.
  for (const std::string& bytes : {std::string("\xFF\xFE"
                                               "a\0b\0",
                                               6),
                                   std::string("abc\0def", 7), std::string("a\x01z")}) {
    std::string b = bytes;
    ArticleEncoding encoding;
    size_t unmapped = 0;
    EXPECT_FALSE(decode_article(b, encoding, unmapped).ok());
  }
}

TEST(Import, NamesEachTextAsTheCorpusDoes) {
  EXPECT_EQ(segmented_name(1, 7, "Folha.txt"), "D1_C7_Folha.txt.seg");
  // The space and each parenthesis become an underscore of their own, and only the final ".txt" is
  // taken off before ".txt.seg" is added.
  EXPECT_EQ(segmented_name(12, 3, "o globo (2).txt"), "D12_C3_o_globo__2_.txt.seg");
  // The accented letter is two bytes of UTF-8, and each byte gives an underscore.
  EXPECT_EQ(segmented_name(2, 1,
                           "not\xC3\xAD"
                           "cia"),
            "D2_C1_not__cia.txt.seg");
  // With nothing before it, ".txt" is the name and not an extension: its dot becomes an
  // underscore.
  EXPECT_EQ(segmented_name(2, 1, ".txt"), "D2_C1__txt.txt.seg");
}

TEST(Import, NumbersTheFoldersByNameOrByOrder) {
  test::TempDir dir;
  for (const char* folder : {"C3", "economia", "C1", "abc", "C04"}) {
    test::write_file(std::string("src/") + folder + "/a.txt", "Frase.\n");
  }
  test::write_file("src/solto.txt", "Um arquivo fora das pastas.\n");
  std::vector<ArticleFolder> folders;
  ASSERT_TRUE(plan_import("src", folders).ok());
  std::vector<std::pair<std::string, int32_t>> got;
  // C1 and C3 keep their own numbers; the others take the free ones in name order: C04 gets 2, abc
  // 4 and economia 5. The loose file adds no folder.
  for (const ArticleFolder& f : folders) got.emplace_back(f.path, f.cluster);
  // "C04" has a leading zero: it is no cluster name, and is numbered.
  EXPECT_EQ(
      got,
      (std::vector<std::pair<std::string, int32_t>>{
          {"src/C1/", 1}, {"src/C04/", 2}, {"src/C3/", 3}, {"src/abc/", 4}, {"src/economia/", 5}}));
  std::vector<ArticleFolder> none;
  // A file directly in the source makes no cluster, so there is nothing to plan and the call
  // fails, as it does for a missing source.
  test::write_file("empty/x.txt", "");
  EXPECT_FALSE(plan_import("empty", none).ok());
  EXPECT_FALSE(plan_import("missing", none).ok());
}

TEST(Import, WritesTheSegmentedTextsInTheCorpusForm) {
  test::TempDir dir;
  test::write_file("src/C2/b.txt",
                   "Segunda not\xC3\xAD"
                   "cia. O Sr. Lima falou.\n");
  // Written after b.txt but numbered first, as the articles are taken by name. The blank line
  // yields no sentence.
  test::write_file("src/C2/a.txt", "T\xEDtulo\r\n\r\nPrimeira frase. Outra.\r\n");
  test::write_file("src/C2/Sumarios/humano.txt", "Resumo. Em duas frases.");
  Diagnostics diagnostics;
  size_t sentences = 0;
  ASSERT_TRUE(import_cluster({"src/C2/", 2}, "corpus/", 1 << 20, diagnostics, sentences).ok())
      << diagnostics.text();
  // Three from a.txt, the title among them, and two from b.txt; the two of the summary are not
  // counted.
  EXPECT_EQ(sentences, 5u);
  const std::string texts = "corpus/Lumenar 3.0/C2/Textos-fonte segmentados/";
  EXPECT_EQ(test::read_file(texts + "D1_C2_a.txt.seg"),
            "T\xEDtulo\r\nPrimeira frase.\r\nOutra.\r\n");
  EXPECT_EQ(test::read_file(texts + "D2_C2_b.txt.seg"),
            "Segunda not\xED"
            "cia.\r\nO Sr. Lima falou.\r\n");
  // A summary belongs to the whole cluster: its name has the cluster's number but no document
  // number.
  EXPECT_EQ(test::read_file("corpus/Lumenar 3.0/C2/Sumarios/C2_humano.txt.seg"),
            "Resumo.\r\nEm duas frases.\r\n");
  // Each file's encoding is said.
  EXPECT_NE(diagnostics.text().find("'src/C2/a.txt': read as Windows-1252"), std::string::npos);
  EXPECT_NE(diagnostics.text().find("'src/C2/b.txt': read as UTF-8"), std::string::npos);

  // A cluster that has its texts already is left as it was.
  test::write_file("src/C2/c.txt", "Mais uma.\n");
  Diagnostics again;
  const Status s = import_cluster({"src/C2/", 2}, "corpus/", 1 << 20, again, sentences);
  // The refusal covers the whole cluster: c.txt, though new, is not added as document 3.
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("holds segmented texts already"), std::string::npos);
  EXPECT_FALSE(test::exists(texts + "D3_C2_c.txt.seg"));
}

TEST(Import, WarnsOfMoreArticlesThanTheConsoleReads) {
  test::TempDir dir;
  // One article more than the five of the console. This draws a warning only; the import still
  // succeeds.
  for (int k = 1; k <= 6; ++k)
    test::write_file("src/C1/a" + std::to_string(k) + ".txt", "Frase.\n");
  Diagnostics diagnostics;
  size_t sentences = 0;
  ASSERT_TRUE(import_cluster({"src/C1/", 1}, "corpus/", 1 << 20, diagnostics, sentences).ok());
  EXPECT_NE(diagnostics.text().find("warning: 'src/C1/': 6 articles: the console reads documents 1 "
                                    "to 5 alone; tessela-batch --slots 6 reads them all"),
            std::string::npos)
      << diagnostics.text();
}

TEST(Import, WritesNothingWhenAnArticleIsNoText) {
  test::TempDir dir;
  test::write_file("src/C1/a.txt", "Uma frase.\n");
  test::write_file("src/C1/b.txt", std::string("bin\0rio", 7));
  Diagnostics diagnostics;
  size_t sentences = 0;
  EXPECT_FALSE(import_cluster({"src/C1/", 1}, "corpus/", 1 << 20, diagnostics, sentences).ok());
  // The good a.txt comes first by name, yet must not be left behind: a cluster that holds texts is
  // refused, so a half-done import would block the next try.
  EXPECT_FALSE(test::exists("corpus/Lumenar 3.0/C1/Textos-fonte segmentados/D1_C1_a.txt.seg"));
}

}  // namespace
}  // namespace tessela
