/*
 * Reads the annotated summary with small readers that move an index along a line: read_number
 * takes digits, read_ref builds on it, and parse_tag_line strings these into a sentence with its
 * notes. read_annotated_summary then pairs each tag line with the line after it. A reader that
 * returns false may already have moved the index or filled part of its output, so callers give up
 * at the first failure.
 */
#include "report/summary_file.h"

#include "base/strings.h"
#include "files/text_file.h"

namespace tessela {

namespace {

// Reads the digits at line[i] as a number of 32 bits; advances i.
bool read_number(std::string_view line, size_t& i, int32_t& out) {
  size_t start = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  std::optional<int32_t> n = parse_int32(line.substr(start, i - start));
  // Fails on no digits and on a number that parse_int32 refuses; out is then unchanged.
  if (i == start || !n) return false;
  out = *n;
  return true;
}

// Reads "S<n>_D<d>" at line[i]; advances i.
bool read_ref(std::string_view line, size_t& i, SentenceRef& ref) {
  // At the end of the line compare sees an empty piece and reports a difference; past the end it
  // would throw. The index moves only over characters already matched, so it stays within the
  // line.
  if (line.compare(i, 1, "S") != 0) return false;
  ++i;
  if (!read_number(line, i, ref.sentence) || line.compare(i, 2, "_D") != 0) return false;
  i += 2;
  return read_number(line, i, ref.document);
}

// Whether a note, ":S<n>_D<d>(", starts at line[i].
bool note_starts_at(std::string_view line, size_t i) {
  // The index is a copy here, so looking ahead leaves the caller's place alone.
  if (line.compare(i, 1, ":") != 0) return false;
  ++i;
  SentenceRef ref;
  return read_ref(line, i, ref) && line.compare(i, 1, "(") == 0;
}

// Where the relation name that starts at line[i] ends: at the ')' that
// closes the note, the one followed by the next note or by the closing
// '>' (a relation name may hold parentheses of its own).
size_t relation_end(std::string_view line, size_t i) {
  // In "(A(b)):S3_D1(C)>" the ')' after b is followed by another ')', so it is passed over; the
  // next one has a note after it, and the name is "A(b)".
  for (size_t j = line.find(')', i); j != std::string_view::npos; j = line.find(')', j + 1)) {
    if (j + 2 == line.size() && line[j + 1] == '>') return j;
    if (note_starts_at(line, j + 1)) return j;
  }
  return std::string_view::npos;
}

}  // namespace

std::string sentence_name(SentenceRef ref) {
  return "D" + std::to_string(ref.document) + "_S" + std::to_string(ref.sentence);
}

bool parse_sentence_name(std::string_view name, SentenceRef& ref) {
  size_t i = 0;
  if (name.compare(0, 1, "D") != 0) return false;
  ++i;
  if (!read_number(name, i, ref.document) || name.compare(i, 2, "_S") != 0) return false;
  i += 2;
  // The whole name must be used up: "D1_S2x" is refused.
  return read_number(name, i, ref.sentence) && i == name.size();
}

bool parse_tag_line(std::string_view line, TaggedSentence& out) {
  out = TaggedSentence();
  size_t i = 0;
  if (line.compare(0, 1, "<") != 0) return false;
  ++i;
  if (!read_ref(line, i, out.ref)) return false;
  while (i < line.size() && line[i] == ':') {
    ++i;
    TaggedSentence::Note note;
    if (!read_ref(line, i, note.partner) || line.compare(i, 1, "(") != 0) return false;
    ++i;
    size_t end = relation_end(line, i);
    if (end == std::string_view::npos) return false;
    note.relation = std::string(line.substr(i, end - i));
    out.notes.push_back(std::move(note));
    i = end + 1;
  }
  // The '>' must be the last character. A sentence without relations, "<S1_D1>", passes with no
  // notes.
  if (i + 1 != line.size() || line[i] != '>') return false;
  out.tag_line = std::string(line);
  return true;
}

Status read_annotated_summary(const std::string& path, uint64_t max_bytes, TextEncoding encoding,
                              Diagnostics& diagnostics, std::vector<TaggedSentence>& out) {
  out.clear();
  std::string text;
  if (Status s = read_text(path, max_bytes, encoding, diagnostics, text); !s.ok()) {
    return s.context("cannot read the annotated summary").in_file(path);
  }
  const TextLines lines(std::move(text));
  const size_t count = lines.count();
  // Lines go in pairs, counted from 0 here and from 1 in the messages. On an error, out keeps the
  // sentences read before it.
  for (size_t k = 0; k < count; k += 2) {
    TaggedSentence s;
    if (!parse_tag_line(lines.line(k), s)) {
      return Status::ErrorAt(StatusCode::kMalformed, static_cast<long>(k + 1),
                             "not a tag line: " + shown(lines.line(k)))
          .in_file(path);
    }
    if (k + 1 == count) {
      return Status::ErrorAt(StatusCode::kMalformed, static_cast<long>(k + 1),
                             "the tag line has no sentence after it: " + shown(lines.line(k)))
          .in_file(path);
    }
    s.text = std::string(lines.line(k + 1));
    out.push_back(std::move(s));
  }
  return Status();
}

}  // namespace tessela
