/*
 * Brings texts into Windows-1252 on reading and takes them back to the chosen encoding on writing.
 * read_text loads a file and hands its bytes to decode_text, which either only checks them for
 * signs of UTF-8 or rewrites them in place from UTF-8. Neither path fails on odd bytes: findings
 * go to the caller's Diagnostics as warnings, and only reading the file can return an error.
 * encoded_text is the way back for outputs.
 */
#include "text/encoding.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/strings.h"
#include "files/text_file.h"

namespace tessela {

namespace {

long line_at(std::string_view bytes, size_t offset) {
  return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The character of the well-formed sequence of length bytes at s[i].
char32_t code_point(std::string_view s, size_t i, size_t length) {
  // Indexed by sequence length: the payload bits of the lead byte. For E2 82 AC (length 3), 0xE2 &
  // 0x0F gives 2, and the two continuation bytes take it to 0x82 and then 0x20AC.
  static constexpr unsigned char kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[i]) & kLeadBits[length];
  for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

// A Windows-1252 text nearly never has every one of its high bytes in a
// well-formed multi-byte sequence: one that has was saved as UTF-8.
void check_code_page_text(std::string_view bytes, std::string_view path, Diagnostics& diagnostics) {
  auto first = std::find_if(bytes.begin(), bytes.end(), is_high);
  if (first == bytes.end()) return;
  const size_t at = static_cast<size_t>(first - bytes.begin());
  // The tail decides for the whole text, since all before it is ASCII. It begins with a high byte,
  // so if valid it holds a multi-byte sequence.
  if (!is_valid_utf8(bytes.substr(at))) return;
  diagnostics.warn_once(
      {path, line_at(bytes, at)},
      "the text is UTF-8, not Windows-1252: from this line on each accented letter is read "
      "as two characters; convert it with " +
          iconv_command(path) + ", or read the texts as UTF-8 with --encoding utf-8");
}

// What a UTF-8 text held that the code page cannot: how many, and the line
// of the first.
struct Misfits {
  size_t count = 0;
  long first_line = 0;

  void add(long line) {
    // Calls come in text order, so the first line kept is also the lowest.
    if (count++ == 0) first_line = line;
  }
};

void convert_utf8_text(std::string& bytes, std::string_view path, Diagnostics& diagnostics) {
  // A view into bytes, which must therefore stay unchanged until the loop and its output are done.
  const std::string_view text = bytes;
  size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // Plain ASCII is the same in both encodings and needs no copy. A text with a byte-order mark
  // goes on even if the rest is ASCII, so that the mark is dropped.
  if (i == 0 && std::none_of(text.begin(), text.end(), is_high)) return;
  std::string out;
  out.reserve(text.size());
  long line = 1;
  Misfits lacking, malformed;
  while (i < text.size()) {
    const char c = text[i];
    if (!is_high(c)) {
      if (c == '\n') ++line;
      out += c;
      ++i;
      continue;
    }
    const size_t length = utf8_sequence(text, i);
    if (length == 0) {
      malformed.add(line);
      out += '?';
      // Passes one byte only, so that what follows is still read: C3 41 becomes "?A".
      ++i;
      continue;
    }
    const char byte = to_cp1252(code_point(text, i, length));
    // A question mark of the text itself is ASCII and was copied above, so '?' here means the
    // character has no place in the code page.
    if (byte == '?') lacking.add(line);
    out += byte;
    i += length;
  }
  if (lacking.count > 0) {
    diagnostics.warn_once({path, lacking.first_line}, count_of(lacking.count, "character") +
                                                          " that Windows-1252 lacks " +
                                                          (lacking.count == 1 ? "is" : "are") +
                                                          " read as '?' (the first on this line)");
  }
  if (malformed.count > 0) {
    diagnostics.warn_once({path, malformed.first_line},
                          "the text is not UTF-8: " + count_of(malformed.count, "byte") +
                              " outside any UTF-8 sequence " +
                              (malformed.count == 1 ? "is" : "are") +
                              " read as '?' (the first on this line); without --encoding utf-8 "
                              "texts are read as Windows-1252");
  }
  bytes = std::move(out);
}

}  // namespace

const char* encoding_name(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? "utf-8" : "windows-1252";
}

std::optional<TextEncoding> encoding_named(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    // Folds ASCII letters by hand, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "utf-8" || lower == "utf8") return TextEncoding::kUtf8;
  if (lower == "windows-1252" || lower == "cp1252") return TextEncoding::kWindows1252;
  return std::nullopt;
}

void decode_text(std::string& bytes, TextEncoding encoding, std::string_view path,
                 Diagnostics& diagnostics) {
  if (encoding == TextEncoding::kUtf8) {
    convert_utf8_text(bytes, path, diagnostics);
  } else {
    check_code_page_text(bytes, path, diagnostics);
  }
}

Status read_text(const std::string& path, uint64_t max_bytes, TextEncoding encoding,
                 Diagnostics& diagnostics, std::string& text, const FileOps& files) {
  // On failure nothing is decoded and no warning is given.
  if (Status s = read_file(path, max_bytes, text, files); !s.ok()) return s;
  decode_text(text, encoding, path, diagnostics);
  return Status();
}

std::string encoded_text(std::string cp1252, TextEncoding encoding) {
  if (encoding == TextEncoding::kWindows1252) return cp1252;
  return cp1252_to_utf8(cp1252);
}

std::string iconv_command(std::string_view path) {
  // iconv -o onto its own input truncates the file before reading it.
  return "f=" + shell_quoted(path) +
         "; iconv -f UTF-8 -t WINDOWS-1252 \"$f\" > \"$f.cp1252\" && mv \"$f.cp1252\" \"$f\"";
}

std::string iconv_to_utf8_command(std::string_view path) {
  return "f=" + shell_quoted(path) +
         "; iconv -f WINDOWS-1252 -t UTF-8 \"$f\" > \"$f.utf8\" && mv \"$f.utf8\" \"$f\"";
}

}  // namespace tessela
