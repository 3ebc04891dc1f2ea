/*
 * Gives each fuzzing process a temporary working folder, writes inputs to disk, and judges
 * results. The folder's path is a function-local static, which private_path and the exit handler
 * both reach through enter_private_folder. A failed file operation and a broken invariant end
 * alike in fail, which prints to stderr and aborts, so callers get no error to handle.
 */
#include "fuzz_util.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tessela::fuzz {

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "tessela fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string make_and_enter_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessela-fuzz-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path from here
  // on.
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a private folder", pattern);
  if (chdir(pattern.c_str()) != 0) fail("cannot enter the private folder", pattern);
  return std::filesystem::absolute(pattern).string() + "/";
}

void remove_folder() {
  // The error_code overload reports failure without throwing; an exception leaving an exit handler
  // would terminate the process.
  std::error_code ignored;
  std::filesystem::remove_all(enter_private_folder(), ignored);
}

}  // namespace

// Made on the first call, so the clean-up at exit finds the same folder
// without any state of its own. The clean-up is registered once the path
// is complete, so that it runs before the path is destroyed.
const std::string& enter_private_folder() {
  static const std::string path = make_and_enter_folder();
  [[maybe_unused]] static const bool cleaned_at_exit = std::atexit(remove_folder) == 0;
  return path;
}

std::string private_path(std::string_view name) {
  return enter_private_folder() + std::string(name);
}

void check(bool ok, const char* what) {
  if (!ok) fail("invariant broken", what);
}

void put_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot write", path);
  // An empty input skips fwrite, so data may then be null.
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // reports errors from flushing buffered bytes.
  if (std::fclose(f) != 0 || !written) fail("cannot write", path);
}

void put_file(const std::string& path, std::string_view bytes) {
  put_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void make_folder(const std::string& path) {
  std::error_code error;
  // A folder that already exists sets no error, so repeating the call is harmless.
  std::filesystem::create_directories(path, error);
  if (error) fail("cannot make", path);
}

bool well_formed_as_a_whole(const uint8_t* data, size_t size) {
  xmlDocPtr doc =
      xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlFreeDoc(doc);
  return doc != nullptr;
}

// Equal size, ids in range and no repeat together leave no node out. With 3 nodes, entries 2, 0, 2
// fail at the second 2.
bool holds_each_node_once(const Ranking& ranking, size_t node_count) {
  if (ranking.size() != node_count) return false;
  std::vector<bool> seen(node_count, false);
  for (NodeId id : ranking.entries) {
    if (id >= node_count || seen[id]) return false;
    seen[id] = true;
  }
  return true;
}

// "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and an empty text 0.
size_t line_count(std::string_view text) {
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

void print_first_difference(const char* first_reader, const std::vector<std::string>& first,
                            const char* second_reader, const std::vector<std::string>& second) {
  // Going to the longer length reports a sequence that merely stops early.
  const size_t n = std::max(first.size(), second.size());
  for (size_t i = 0; i < n; ++i) {
    const char* a = i < first.size() ? first[i].c_str() : "(none)";
    const char* b = i < second.size() ? second[i].c_str() : "(none)";
    if (std::string_view(a) != b) {
      std::fprintf(stderr, "event %zu: %s %s, %s %s\n", i, first_reader, a, second_reader, b);
      return;
    }
  }
}

}  // namespace tessela::fuzz
