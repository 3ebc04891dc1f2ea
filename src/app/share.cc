#include "app/share.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/strings.h"

namespace tessela {

namespace fs = std::filesystem;

namespace {

// The folder of the running program, or "" when the system does not say.
std::string program_folder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

bool is_plain_name(const std::string& value) {
  return !value.empty() && value.find('/') == std::string::npos &&
         value.find('.') == std::string::npos;
}

}  // namespace

std::vector<std::string> share_folders() {
  const std::string bin = program_folder();
  if (bin.empty()) return {};
  // Installed (PREFIX/bin and PREFIX/share), then a build tree.
  return {fs::path(bin).parent_path().string() + "/share/tessela", bin + "/share/tessela"};
}

Status find_shared(const std::string& relative, std::string& path) {
  return find_shared(relative, share_folders(), path);
}

Status find_shared(const std::string& relative, const std::vector<std::string>& folders,
                   std::string& path) {
  std::string looked;
  for (const std::string& folder : folders) {
    std::error_code error;
    if (fs::exists(folder + "/" + relative, error)) {
      path = folder + "/" + relative;
      return Status();
    }
    looked += (looked.empty() ? "" : " nor ") + quoted_path(folder);
  }
  return Status::Error(quoted_path(relative) + " is not installed with the program: neither " +
                       (looked.empty() ? std::string("its own folder") : looked) + " holds it");
}

std::string stopwords_path(const std::string& value, const std::vector<std::string>& folders,
                           bool& listed) {
  listed = false;
  std::string path;
  if (is_plain_name(value) && find_shared("stopwords/" + value + ".txt", folders, path).ok()) {
    listed = true;
    return path;
  }
  return value;
}

std::string model_path(const std::string& value, bool& listed) {
  listed = false;
  std::string path;
  if (is_plain_name(value) && find_shared("annotate/" + value + ".json", path).ok()) {
    listed = true;
    return path;
  }
  return value;
}

std::vector<std::string> installed_models() {
  std::vector<std::string> names;
  for (const std::string& folder : share_folders()) {
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder + "/annotate", error)) {
      const fs::path file = e.path().filename();
      if (file.extension() == ".json" && is_plain_name(file.stem().string())) {
        names.push_back(file.stem().string());
      }
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

Status copy_demo(const std::string& dest) { return copy_demo(dest, share_folders()); }

Status copy_demo(const std::string& dest, const std::vector<std::string>& folders) {
  std::string demo;
  if (Status s = find_shared("demo", folders, demo); !s.ok()) return s.context("--demo");
  std::error_code error;
  if (fs::exists(dest, error) && !(fs::is_directory(dest, error) && fs::is_empty(dest, error))) {
    return Status::Error("--demo: " + quoted_path(dest) +
                         " already exists and is not an empty folder; give a new one");
  }
  fs::create_directories(dest, error);
  if (!error) {
    fs::copy(demo, dest, fs::copy_options::recursive, error);
  }
  // Installed files may be read-only; the copy is the user's to run in.
  for (auto it = fs::recursive_directory_iterator(dest, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, error);
  }
  if (error) {
    return Status::Error("--demo: cannot copy " + quoted_path(demo) + " to " + quoted_path(dest) +
                         ": " + error.message());
  }
  return Status();
}

}  // namespace tessela
