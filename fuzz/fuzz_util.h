// What the fuzz targets share: a working folder of each process's own (so
// that parallel jobs and forks never read one another's files), files
// named by absolute paths inside it, and the checks whose failure the
// fuzzer reports as a finding.
//
// The library prints nothing (its messages go to a Diagnostics that each
// input's run owns), so a target's output is the fuzzer's alone.
#ifndef TESSELA_FUZZ_FUZZ_UTIL_H_
#define TESSELA_FUZZ_FUZZ_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/ranking.h"

namespace tessela::fuzz {

// Makes a fresh folder under the temporary folder ($TMPDIR), makes it the
// working folder and has it removed when the process exits normally (a
// crashed run leaves it). Call from LLVMFuzzerInitialize: libFuzzer opens
// its corpus folders after that, so they must be given as absolute paths.
// Returns the folder's absolute path, ending in '/'; later calls return
// the same.
const std::string& enter_private_folder();

// The absolute path of name inside the private folder.
std::string private_path(std::string_view name);

// Prints what broke and aborts, which the fuzzer reports as a finding with
// the input that caused it, unless ok.
void check(bool ok, const char* what);

// Replaces the file at path with the bytes, making no folder.
void put_file(const std::string& path, const uint8_t* data, size_t size);
void put_file(const std::string& path, std::string_view bytes);

// Makes folder and the folders above it.
void make_folder(const std::string& folder);

// Prints, on stderr, the first event at which two readers' sequences part
// ("(none)" where one has ended), for the report of a finding.
void print_first_difference(const char* first_reader, const std::vector<std::string>& first,
                            const char* second_reader, const std::vector<std::string>& second);

// libxml2's verdict on bytes read in one piece, with no network. Its
// push parser, fed a part of a file at a time, checks a few things only
// within the part at hand (a "]]>" in a text, the end of a long literal in
// a document type), so where two verdicts of its differ this one decides.
bool well_formed_as_a_whole(const uint8_t* data, size_t size);

// Whether ranking holds each of the node_count nodes exactly once.
bool holds_each_node_once(const Ranking& ranking, size_t node_count);

// The lines of a text as a line reader sees them: every LF ends one, and
// bytes after the last LF make one more.
size_t line_count(std::string_view text);

}  // namespace tessela::fuzz

#endif  // TESSELA_FUZZ_FUZZ_UTIL_H_
