// Plain text files as the corpus and the working folder hold them.
#ifndef TESSELA_CORPUS_TEXT_FILE_H_
#define TESSELA_CORPUS_TEXT_FILE_H_

#include <string>
#include <string_view>
#include <vector>

// Reads the lines of a file: a line ends at LF, a CR right before that LF is
// dropped, and a last line without LF is still a line. Bytes are kept as they
// are. False (lines left empty, reason in *why) when the path cannot be read
// as a regular file.
bool read_lines(const std::string& path, std::vector<std::string>& lines,
                std::string* why = nullptr);

// Appends line and the CR LF line end that every output file uses.
void append_line(std::string& content, std::string_view line);

// Creates or replaces the file with content. False, with the path and the
// reason reported on stderr, when it cannot be written.
bool write_file(const std::string& path, const std::string& content);

#endif  // TESSELA_CORPUS_TEXT_FILE_H_
