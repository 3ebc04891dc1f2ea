// Sentences of Portuguese news text, as the annotated corpora segment them:
// one sentence a line, quotations of several sentences kept whole.
//
// Text is Windows-1252. A sentence ends at '.', '!', '?' or an ellipsis
// (with the quotes and parentheses that close after it) when white space
// and the start of a new sentence follow; not after an abbreviation (Sr.,
// Dr., art., ...) or an initial (J. K. Rowling), nor inside a number
// (3.043, 1,5), a quotation or parentheses that close later in the
// paragraph. A paragraph always ends a sentence.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_ANNOTATE_SPLITTER_H_
#define TESSELA_ANNOTATE_SPLITTER_H_

#include <string>
#include <string_view>
#include <vector>

namespace tessela {

// The sentences of one paragraph, each without the white space around it,
// white space inside it (tabs, runs of spaces) made single spaces.
std::vector<std::string> split_paragraph(std::string_view paragraph);

// The paragraphs of an article: blocks of lines between blank lines, the
// lines of a block joined by a space; an article without blank lines has a
// paragraph a line. Line ends are LF, CR LF or a lone CR.
std::vector<std::string> split_paragraphs(std::string_view text);

// Every sentence of an article, paragraph after paragraph.
std::vector<std::string> split_article(std::string_view article);

}  // namespace tessela

#endif  // TESSELA_ANNOTATE_SPLITTER_H_
