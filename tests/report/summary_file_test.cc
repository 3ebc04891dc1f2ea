// Reading back the annotated summary: tag lines, sentence names, and the
// files that are not one.
#include "report/summary_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using namespace tessela;

// "D1_S3 Overlap D2_S5, ..." for comparing in one line.
std::string described(const TaggedSentence& s) {
  std::string out = sentence_name(s.ref);
  // Each note ends with a comma, the last one too, so a sentence with two notes reads "D1_S3
  // Overlap D2_S5, Elaboration D3_S1," and one without notes is just its name.
  for (const TaggedSentence::Note& n : s.notes) {
    out += " " + n.relation + " " + sentence_name(n.partner) + ",";
  }
  return out;
}

// A tag puts the sentence before the document, while sentence_name puts the document first:
// "<S3_D1>" is read as D1_S3. Refused lines include those with a bracket missing, a note without
// its relation, a space after the closing bracket, or a sentence number too large for 32 bits.
TEST(SummaryFile, TagLines) {
  struct Case {
    const char* line;
    const char* read;  // nullptr: not a tag line
  } cases[] = {
      {"<S3_D1>", "D1_S3"},
      {"<S3_D1:S5_D2(Overlap):S1_D3(Elaboration)>", "D1_S3 Overlap D2_S5, Elaboration D3_S1,"},
      // A relation name holding parentheses, even one followed by ":S".
      {"<S12_D10:S1_D2(Tipo (x):Sy)>", "D10_S12 Tipo (x):Sy D2_S1,"},
      {"<S1_D1:S2_D1(Relac\xE3o)>", "D1_S1 Relac\xE3o D1_S2,"},
      {"<S3_D1", nullptr},
      {"S3_D1>", nullptr},
      {"<D1_S3>", nullptr},
      {"<S_D1>", nullptr},
      {"<S3_D1:S5_D2>", nullptr},
      {"<S3_D1:S5_D2(Overlap>", nullptr},
      {"<S3_D1> ", nullptr},
      {"<S99999999999_D1>", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    TaggedSentence s;
    const bool ok = parse_tag_line(c.line, s);
    EXPECT_EQ(ok, c.read != nullptr) << c.line;
    // EXPECT_EQ does not end the case, so a line accepted by mistake still gets here; without the
    // test of c.read its null pointer would be compared as a string.
    if (ok && c.read) {
      EXPECT_EQ(described(s), c.read);
      EXPECT_EQ(s.tag_line, c.line);
    }
  }
}

TEST(SummaryFile, SentenceNames) {
  SentenceRef ref;
  ASSERT_TRUE(parse_sentence_name("D12_S3", ref));
  EXPECT_EQ(ref.document, 12);
  EXPECT_EQ(ref.sentence, 3);
  EXPECT_EQ(sentence_name(ref), "D12_S3");
  // In turn: no sentence number, no document number, the order used in tags, text after the
  // number, lower case, and nothing at all.
  for (const char* bad : {"D12_S", "D_S3", "S3_D12", "D1_S3x", "d1_s3", ""}) {
    EXPECT_FALSE(parse_sentence_name(bad, ref)) << bad;
  }
}

TEST(SummaryFile, ReadsEachSentenceAfterItsTagLine) {
  test::TempDir dir;
  // The lines end in CR LF, and the sentences must come back without it. The accented letters are
  // single Windows-1252 bytes and are expected unchanged, not converted to UTF-8.
  test::write_file("s.txt",
                   "<S1_D1:S2_D3(Overlap)>\r\nA primeira frase.\r\n<S2_D3:S1_D1(Overlap)>\r\n"
                   "A segunda, com acentua\xE7\xE3o.\r\n");
  std::vector<TaggedSentence> sentences;
  Diagnostics diagnostics;
  ASSERT_TRUE(
      read_annotated_summary("s.txt", 1 << 20, TextEncoding::kWindows1252, diagnostics, sentences)
          .ok());
  ASSERT_EQ(sentences.size(), 2u);
  EXPECT_EQ(described(sentences[0]), "D1_S1 Overlap D3_S2,");
  EXPECT_EQ(sentences[0].text, "A primeira frase.");
  EXPECT_EQ(sentences[1].text, "A segunda, com acentua\xE7\xE3o.");
  // The vector still holds the two sentences read above, so finding it empty afterwards shows that
  // a read replaces the earlier content instead of adding to it.
  test::write_file("empty.txt", "");
  ASSERT_TRUE(read_annotated_summary("empty.txt", 1 << 20, TextEncoding::kWindows1252, diagnostics,
                                     sentences)
                  .ok());
  EXPECT_TRUE(sentences.empty());
}

TEST(SummaryFile, FilesThatAreNoSummaryFailNamingThePlace) {
  test::TempDir dir;
  struct Case {
    const char* content;  // nullptr: no file
    std::string message;
  } cases[] = {
      {nullptr, "'s.txt': cannot read the annotated summary: " + test::reason(ENOENT)},
      {"<S1_D1>\r\nUma frase.\r\nOutra frase.\r\nMais uma.\r\n",
       "'s.txt': line 3: not a tag line: \"Outra frase.\""},
      {"<S1_D1>\r\nUma frase.\r\n<S2_D1>\r\n",
       "'s.txt': line 3: the tag line has no sentence after it: \"<S2_D1>\""},
  };
  for (const Case& c : cases) {
    // Takes away the file of the case before, so that a case without content really finds none.
    // The result is ignored because in the first round there is nothing to remove.
    std::remove("s.txt");
    if (c.content) test::write_file("s.txt", c.content);
    std::vector<TaggedSentence> sentences;
    Diagnostics diagnostics;
    Status s = read_annotated_summary("s.txt", 1 << 20, TextEncoding::kWindows1252, diagnostics,
                                      sentences);
    EXPECT_EQ(s.message(), c.message);
  }
}

}  // namespace
