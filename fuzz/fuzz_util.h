// Shared set-up of the fuzz targets: each works in a private temporary
// folder, and the system's own warnings (one or more per input) are muted,
// since what a fuzz run looks for is a crash or a sanitizer report.
#ifndef TESSELA_FUZZ_FUZZ_UTIL_H_
#define TESSELA_FUZZ_FUZZ_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes a fresh temporary folder, enters it and mutes std::cerr. Returns
// the folder's path; the folder is removed when the process exits.
std::string enter_private_folder();

// Aborts, which the fuzzer reports as a finding, unless ok.
void check(bool ok);

// Replaces the file at path with the bytes.
void put_file(const std::string& path, const uint8_t* data, size_t size);
void put_file(const std::string& path, const std::string& bytes);

}  // namespace fuzz

#endif  // TESSELA_FUZZ_FUZZ_UTIL_H_
