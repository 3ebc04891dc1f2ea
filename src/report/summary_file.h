// Reading back an annotated summary file, "resCluster<N>_TC <rate>.txt"
// (summary/summary.h writes it): for each summary sentence a tag line
// naming it and its CST relations to the other summary sentences, such as
// "<S3_D1:S5_D2(Overlap):S1_D3(Elaboration)>", then the sentence itself.
//
// Threads: functions of their arguments and the file system only; safe from
// any thread.
#ifndef TESSELA_REPORT_SUMMARY_FILE_H_
#define TESSELA_REPORT_SUMMARY_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/status.h"
#include "text/encoding.h"

namespace tessela {

struct SentenceRef {
  int32_t document = 0;
  int32_t sentence = 0;
};

struct TaggedSentence {
  struct Note {
    SentenceRef partner;
    std::string relation;  // Windows-1252, as in the file
  };
  SentenceRef ref;
  std::string tag_line;  // as in the file
  std::string text;      // Windows-1252, as in the file
  std::vector<Note> notes;
};

// D<d>_S<s>, as the rankings and the graph name sentences.
std::string sentence_name(SentenceRef ref);
// Reads "D<d>_S<s>"; false for anything else.
bool parse_sentence_name(std::string_view name, SentenceRef& ref);

// Parses one tag line; false when it is not one.
bool parse_tag_line(std::string_view line, TaggedSentence& out);

// The sentences of the file at path, in order (none for an empty file).
// Fails, naming the file and the line, when it cannot be read, a tag line
// does not parse, or the last tag line has no sentence.
// The file is read in encoding (decode_text tells diagnostics what in it
// does not fit).
Status read_annotated_summary(const std::string& path, uint64_t max_bytes, TextEncoding encoding,
                              Diagnostics& diagnostics, std::vector<TaggedSentence>& out);

}  // namespace tessela

#endif  // TESSELA_REPORT_SUMMARY_FILE_H_
