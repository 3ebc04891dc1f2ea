// Small text helpers shared by every stage: quoting values in messages,
// reading whole numbers, and finding the word a typo was meant to be.
//
// Threads: functions of their arguments only; safe from any thread.
#ifndef TESSELA_BASE_STRINGS_H_
#define TESSELA_BASE_STRINGS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessela {

// A path quoted for a message: 'path'.
std::string quoted_path(std::string_view path);
// A value quoted for a message: "value".
std::string in_quotes(std::string_view value);
// A value as a POSIX shell reads it back whole: 'value', each ' written
// '\''. For the commands the programs suggest and run.
std::string shell_quoted(std::string_view value);
// At most max_bytes of value, with "..." when cut: for echoing what a user
// typed without repeating a whole file of it.
std::string abridged(std::string_view value, size_t max_bytes = 80);

// A value as a message shows what a file or a user gave: in quotes,
// control characters as '?', at most 80 bytes, in UTF-8 as the terminal
// reads it (valid UTF-8 as it is, any other byte read as Windows-1252, the
// corpus's code page).
std::string shown(std::string_view value);

// A message as the user is shown it, by every program: a line break, a tab
// and a carriage return as "\n", "\t" and "\r", other control bytes and
// bytes that are not part of valid UTF-8 as "\xNN", so that no name or
// value quoted in it can break a line, move the cursor or garble the
// terminal. Text that is escaped already comes back the same.
std::string escaped_message(std::string_view text);

// Control characters (bytes below 32, and 127) as '?': a name read from a
// file can then never start a line of its own on the console.
std::string printable(std::string_view text);
bool has_control_characters(std::string_view text);
// Control characters written out instead: "\n", "\t", "\r", else "\xHH"
// (two hexadecimal digits), for a text shown whole on one line.
std::string control_escaped(std::string_view text);

// The whole text as a decimal integer with an optional sign; nullopt when
// it is anything else or lies outside 32 bits.
std::optional<int32_t> parse_int32(std::string_view text);

// The candidate closest to word by edit distance, when it is close enough
// to be a likely typo (at most a third of the word's letters differ; words
// shorter than three letters have none); nullopt otherwise.
std::optional<std::string> nearest(std::string_view word,
                                   std::span<const std::string_view> candidates);

// "1 word", "2 words".
std::string count_of(size_t n, std::string_view thing);

// The words as a shell command line that gives them back: a word of
// letters, digits and "_./=:,+-@%" as it is, any other in single quotes.
std::string shell_words(const std::vector<std::string>& words);

}  // namespace tessela

#endif  // TESSELA_BASE_STRINGS_H_
