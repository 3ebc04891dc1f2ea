/*
 * Loads files as lists of lines and stores finished text, opening them in binary mode both ways so
 * that no line end is translated. read_lines takes the whole file into memory before split_lines
 * cuts it up; for output, a caller builds the text with append_line and write_file stores it in
 * one go. Read failures go back through why, write failures to error().
 */
#include "corpus/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "corpus/diagnostics.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Text after the last LF makes a line only if there is any: "a\r\nb\n" gives "a" and "b", and
// empty data gives none.
void split_lines(const std::string& data, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start < data.size()) {
    size_t lf = data.find('\n', start);
    size_t end = lf == std::string::npos ? data.size() : lf;
    size_t stop = end;
    // stop > start keeps data[stop - 1] inside the line, which matters when the data begins with
    // LF.
    if (lf != std::string::npos && stop > start && data[stop - 1] == '\r') {
      --stop;
    }
    lines.emplace_back(data, start, stop - start);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
}

}  // namespace

bool read_lines(const std::string& path, std::vector<std::string>& lines,
                std::string* why) {
  lines.clear();
  // fopen succeeds on a directory on POSIX; refuse it before reading.
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    if (why) *why = "not a regular file";
    return false;
  }
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  std::string data;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
    data.append(buffer, n);
  }
  if (std::ferror(f.get())) {
    if (why) *why = "read error";
    return false;
  }
  split_lines(data, lines);
  return true;
}

void append_line(std::string& content, std::string_view line) {
  content += line;
  content += "\r\n";
}

bool write_file(const std::string& path, const std::string& content) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error("cannot create " + quoted(path) + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f.get()) ==
            content.size();
  // fclose stands before ok so that it runs even after a short write; buffered bytes may fail only
  // here. release() keeps FileCloser from closing the stream again.
  ok = std::fclose(f.release()) == 0 && ok;
  if (!ok) error("cannot write " + quoted(path) + ": " + std::strerror(errno));
  return ok;
}
