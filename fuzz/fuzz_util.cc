#include "fuzz_util.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace fuzz {

namespace {

std::string& private_folder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string enter_private_folder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tessela-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("tessela fuzz: temporary folder");
    std::abort();
  }
  private_folder() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(private_folder(), ignored);
  });
  // A stream in a failed state drops whatever is written to it.
  std::cerr.setstate(std::ios::badbit);
  return pattern;
}

void check(bool ok) {
  if (!ok) std::abort();
}

void put_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void put_file(const std::string& path, const std::string& bytes) {
  put_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace fuzz
