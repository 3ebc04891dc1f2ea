// The encoding of the texts a run reads (segmented texts, rankings of
// another summarizer, summaries, references, stop words) and of the text
// files it writes (rankings, summaries, explanations).
//
// The system works in the corpus's code page, Windows-1252, and by default
// reads and writes its texts in it byte for byte. A text saved as UTF-8, as
// editors save them today, would then be read with each accented letter as
// two characters; so every text read is checked, and one that is valid
// UTF-8 and holds a multi-byte sequence is warned about, once, with the
// command that converts it. A run told that its texts are UTF-8 converts
// them to the code page as they are read, and its outputs back as they are
// written.
//
// Plain functions over values; safe to use from any thread, each with its
// own Diagnostics.
#ifndef TESSELA_TEXT_ENCODING_H_
#define TESSELA_TEXT_ENCODING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/status.h"
#include "files/files.h"

namespace tessela {

enum class TextEncoding { kWindows1252, kUtf8 };

// "windows-1252" or "utf-8", as the options and the run's record write it.
const char* encoding_name(TextEncoding encoding);
// The encoding a name stands for, in any letter case: "utf-8" and "utf8",
// "windows-1252" and "cp1252"; nullopt for any other name.
std::optional<TextEncoding> encoding_named(std::string_view name);

// Turns the bytes of the text file at path, written in encoding, into text
// in the code page, telling diagnostics (once per path and finding) what
// in them does not fit, at the line of the first such byte:
// - kWindows1252: the bytes stay as they are; a file that is valid UTF-8
//   with a multi-byte sequence is warned about, with the iconv command
//   that converts it and the option that reads it as it is.
// - kUtf8: a leading byte-order mark goes; each character the code page
//   lacks becomes '?', and so does each byte that is no part of a
//   well-formed UTF-8 sequence; a warning counts each kind.
void decode_text(std::string& bytes, TextEncoding encoding, std::string_view path,
                 Diagnostics& diagnostics);

// read_file (files/text_file.h) through files, then decode_text: the whole
// file as text in the code page. Fails as read_file does, with the reason
// alone and its code.
Status read_text(const std::string& path, uint64_t max_bytes, TextEncoding encoding,
                 Diagnostics& diagnostics, std::string& text,
                 const FileOps& files = system_files());

// A text output in encoding: as it is for kWindows1252, converted from the
// code page for kUtf8.
std::string encoded_text(std::string cp1252, TextEncoding encoding);

// The shell command that converts the UTF-8 file at path to the code page
// in place (f='path'; iconv -f UTF-8 -t WINDOWS-1252 "$f" > "$f.cp1252" &&
// mv "$f.cp1252" "$f"), the path quoted for the shell.
std::string iconv_command(std::string_view path);
// The same the other way: the Windows-1252 (or Latin-1) file at path
// converted to UTF-8 in place.
std::string iconv_to_utf8_command(std::string_view path);

}  // namespace tessela

#endif  // TESSELA_TEXT_ENCODING_H_
