/*
 * Checks the cutting of news text into paragraphs and then into sentences. A table pairs single
 * paragraphs with the sentences expected, and one test runs them all through split_paragraph. The
 * other test covers the step before it, where line ends and blank lines decide what a paragraph
 * is, and ends with split_article, which goes from a whole text to sentences. Text is in
 * Windows-1252, so an accented letter or a curly quote is one byte.
 */
#include "annotate/splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessela {
namespace {

using Sentences = std::vector<std::string>;

// One paragraph and its expected sentences, in order. White space at the ends is gone from the
// expected texts, and runs of it inside are one space.
struct Case {
  // Printed when the case fails, as the table has no other label.
  const char* what;
  const char* paragraph;  // Windows-1252
  // Empty for a paragraph of white space only, which has no sentence, not one empty sentence.
  Sentences sentences;
};

// The hard cases of news text: each names what would go wrong.
const Case kCases[] = {
    {"a title before a name",
     "O Sr. Silva chegou. Ele saiu.",
     {"O Sr. Silva chegou.", "Ele saiu."}},
    {"titles in any letter case",
     "A Dra. Ana e o prof. Lima falaram. Depois.",
     {"A Dra. Ana e o prof. Lima falaram.", "Depois."}},
    {"numbers with a period or a comma",
     "Foram 3.043 votos. O total, 1,5 milh\xE3o.",
     {"Foram 3.043 votos.", "O total, 1,5 milh\xE3o."}},
    {"initials",
     "J. K. Rowling lan\xE7ou o livro. A venda come\xE7ou.",
     {"J. K. Rowling lan\xE7ou o livro.", "A venda come\xE7ou."}},
    {"a law's article",
     "O art. 5 da lei foi citado. Outro.",
     {"O art. 5 da lei foi citado.", "Outro."}},
    {"a quotation that ends the sentence",
     "Ele disse: \"Vamos vencer.\" O jogo come\xE7"
     "a.",
     {"Ele disse: \"Vamos vencer.\"",
      "O jogo come\xE7"
      "a."}},
    {"a quotation of two sentences stays whole",
     "\"Nunca \xE9 uma quest\xE3o de dinheiro. As v\xEDtimas querem conforto.\" Ele saiu.",
     {"\"Nunca \xE9 uma quest\xE3o de dinheiro. As v\xEDtimas querem conforto.\"", "Ele saiu."}},
    {"curly quotes",
     "\x93N\xE3o houve sobreviventes. Nenhum.\x94 Disse Okala.",
     {"\x93N\xE3o houve sobreviventes. Nenhum.\x94", "Disse Okala."}},
    {"an unbalanced quote says nothing",
     "Ele disse \"n\xE3o. Depois saiu.",
     {"Ele disse \"n\xE3o.", "Depois saiu."}},
    {"parentheses closing before the period",
     "Morreram 17 pessoas (14 passageiros e tr\xEAs tripulantes). O avi\xE3o caiu.",
     {"Morreram 17 pessoas (14 passageiros e tr\xEAs tripulantes).", "O avi\xE3o caiu."}},
    {"a period inside parentheses",
     "A sigla (em ingl\xEAs, U. N. Org. Mundial) foi usada. Fim.",
     {"A sigla (em ingl\xEAs, U. N. Org. Mundial) foi usada.", "Fim."}},
    {"a sentence closed inside parentheses",
     "Ele saiu. (Voltou depois.) E ficou.",
     {"Ele saiu.", "(Voltou depois.)", "E ficou."}},
    {"an ellipsis before a new sentence",
     "Ele hesitou... Depois falou.",
     {"Ele hesitou...", "Depois falou."}},
    {"an ellipsis inside a sentence",
     "Ele hesitou... e depois falou.",
     {"Ele hesitou... e depois falou."}},
    {"the ellipsis character",
     "Ele hesitou\x85 Depois falou.",
     {"Ele hesitou\x85", "Depois falou."}},
    {"questions and exclamations", "Ele saiu? Sim! Voltou?!", {"Ele saiu?", "Sim!", "Voltou?!"}},
    {"a time", "Eram 9h30. O tr\xE2nsito parou.", {"Eram 9h30.", "O tr\xE2nsito parou."}},
    {"an acronym ends a sentence",
     "Ele visitou os EUA. O presidente falou.",
     {"Ele visitou os EUA.", "O presidente falou."}},
    {"a dotted abbreviation",
     "A Petrobras S.A. anunciou lucro. Fim.",
     {"A Petrobras S.A. anunciou lucro.", "Fim."}},
    {"a lower-case word after a period",
     "Veja o site folha.com. e depois volte.",
     {"Veja o site folha.com. e depois volte."}},
    {"an accented capital starts a sentence",
     "Choveu. \xC0s 9 horas parou.",
     {"Choveu.", "\xC0s 9 horas parou."}},
    {"a dash opens speech", "Ele falou. - N\xE3o sei.", {"Ele falou.", "- N\xE3o sei."}},
    {"a sentence ending in a word that is also an abbreviation elsewhere",
     "O navio afundou no mar. Todos se salvaram.",
     {"O navio afundou no mar.", "Todos se salvaram."}},
    {"white space made single", "  Primeira.   Segunda\tparte.\t", {"Primeira.", "Segunda parte."}},
    {"no final period",
     "Furac\xE3o Dean segue para o M\xE9xico",
     {"Furac\xE3o Dean segue para o M\xE9xico"}},
    {"nothing", "   ", {}},
};

TEST(Splitter, SplitsTheHardCasesOfNewsText) {
  for (const Case& c : kCases) {
    // EXPECT lets the loop go on, so one run shows all the cases a change has broken.
    EXPECT_EQ(split_paragraph(c.paragraph), c.sentences) << c.what;
  }
}

// Two readings of line ends are at work. In a text without a blank line, each line is a paragraph.
// Once a blank line occurs, the blank lines separate blocks, and the lines of a block are joined
// with a space unless the first is a title.
TEST(Splitter, ParagraphsAreLinesOrBlocksBetweenBlankLines) {
  // No blank line here: two lines, two paragraphs. The second keeps both its sentences, as this
  // step does not split sentences.
  EXPECT_EQ(split_paragraphs("T\xEDtulo\r\nPrimeira frase. Segunda.\r\n"),
            Sentences({"T\xEDtulo", "Primeira frase. Segunda."}));
  // Blank lines make these blocks, so the first two lines become one paragraph. Two blank lines in
  // a row separate just as one does and add no empty paragraph.
  EXPECT_EQ(split_paragraphs("linha um\nlinha dois.\n\n\nOutro par\xE1grafo.\n"),
            Sentences({"linha um linha dois.", "Outro par\xE1grafo."}));
  // Old Mac line ends, a lone CR, end lines too.
  EXPECT_EQ(split_paragraphs("T\xEDtulo\rPrimeira frase.\r\rOutro.\r"),
            Sentences({"T\xEDtulo", "Primeira frase.", "Outro."}));
  // CR LF must count as one line end. Taken as two it would make a blank line after "um", and
  // "dois" and "três" would then be joined as one block.
  EXPECT_EQ(split_paragraphs("um\r\ndois\rtr\xEAs\n"), Sentences({"um", "dois", "tr\xEAs"}));
  // A title on the first line of a block is a paragraph of its own; a
  // line wrapped inside a sentence is not.
  EXPECT_EQ(split_paragraphs("Chuva em S\xE3o Paulo\nO tr\xE2nsito parou.\n\nOutro.\n"),
            Sentences({"Chuva em S\xE3o Paulo", "O tr\xE2nsito parou.", "Outro."}));
  // The first line has no final period, as a title might, but the next begins in lower case: it
  // continues the sentence.
  EXPECT_EQ(split_paragraphs("O presidente disse que a\nreforma sai.\n\nOutro.\n"),
            Sentences({"O presidente disse que a reforma sai.", "Outro."}));
  // Here the next line does begin with a capital, but the comma at the end of the first shows that
  // its sentence is not over, so the lines are joined.
  EXPECT_EQ(split_paragraphs("Segundo o governo,\nTodos voltaram.\n\nOutro.\n"),
            Sentences({"Segundo o governo, Todos voltaram.", "Outro."}));
  // A title without a period is a sentence of its own.
  EXPECT_EQ(split_article("Chuva em S\xE3o Paulo\n\nO Sr. Lima falou. Depois saiu."),
            Sentences({"Chuva em S\xE3o Paulo", "O Sr. Lima falou.", "Depois saiu."}));
}

}  // namespace
}  // namespace tessela
