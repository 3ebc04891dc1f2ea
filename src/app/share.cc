/*
 * Locates the data installed beside the running program and copies the demo folder out of it.
 * Lookups build on share_folders, which derives the candidate folders from the program's own path,
 * and find_shared, which takes the first that holds the name. The copy walks the tree by open
 * folder descriptors rather than by path, so that renaming or replacing a folder midway cannot
 * redirect it. Paths are carried along only for the messages.
 */
#include "app/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/strings.h"
#include "files/output.h"

namespace tessela {

namespace fs = std::filesystem;

namespace {

// The folder of the running program, or "" when the system does not say.
std::string program_folder() {
  // On Linux this link names the running executable. The overload with an error code reports
  // failure there instead of throwing.
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// Refusing both '/' and '.' makes "./pt", "pt.txt" and ".." paths rather than names, so a name
// pasted into a shared path cannot lead out of its folder.
bool is_plain_name(const std::string& value) {
  return !value.empty() && value.find('/') == std::string::npos &&
         value.find('.') == std::string::npos;
}

}  // namespace

// For /opt/t/bin/tessela-eval this gives /opt/t/share/tessela, then /opt/t/bin/share/tessela. When
// the program's folder is unknown the list is empty, and each lookup in it fails.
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
    // An error while looking, such as a folder that may not be entered, counts as not found, and
    // the search goes on to the next folder.
    if (fs::exists(folder + "/" + relative, error)) {
      path = folder + "/" + relative;
      return Status();
    }
    // Builds the middle of the message, "A nor B", from the folders tried so far.
    looked += (looked.empty() ? "" : " nor ") + quoted_path(folder);
  }
  return Status::Error(quoted_path(relative) + " is not installed with the program: neither " +
                       (looked.empty() ? std::string("its own folder") : looked) + " holds it");
}

std::string stopwords_path(const std::string& value, const std::vector<std::string>& folders,
                           bool& listed) {
  listed = false;
  std::string path;
  // A failed lookup is no error here: its message is dropped and the value is returned as a path,
  // so a file simply named pt still works when no such list is installed.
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
    // When a folder has no annotate inside, the iterator starts out at its end and the loop is
    // skipped.
    for (const fs::directory_entry& e : fs::directory_iterator(folder + "/annotate", error)) {
      const fs::path file = e.path().filename();
      // The same test as in model_path, so that no name is offered which it would take for a path:
      // a.b.json has the stem "a.b" and is left out.
      if (file.extension() == ".json" && is_plain_name(file.stem().string())) {
        names.push_back(file.stem().string());
      }
    }
  }
  std::sort(names.begin(), names.end());
  // Both share folders may hold the same model. unique removes only neighbours, hence the sort
  // first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

namespace {

constexpr int kReadFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Copies the file name of the folder open at from into the folder open at
// to, as a new file (never through a link or over anything there), with
// its mode and the owner's right to read and write it.
Status copy_file_at(int from, int to, const char* name, mode_t mode, const FileOps& files) {
  Fd in(files.open(from, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
  if (!in.valid()) return Status::Error(std::strerror(errno));
  // Drops the file type bits and adds the owner's read and write: 0444 becomes 0644.
  const mode_t own = (mode & 07777) | S_IRUSR | S_IWUSR;
  // O_EXCL makes the open fail if the name exists in any form, a link included.
  Fd out(files.open(to, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, own));
  if (!out.valid()) return Status::Error(std::strerror(errno));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = files.read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::Error(std::strerror(errno));
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      // A write may take fewer bytes than asked, so the rest is offered again from done onwards.
      ssize_t w = files.write(out.get(), buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return Status::Error(std::strerror(errno));
      done += w;
    }
  }
  // The mode as asked, whatever the umask took away of the owner's rights.
  if (::fchmod(out.get(), own) != 0 || out.close() != 0) {
    return Status::Error(std::strerror(errno));
  }
  return Status();
}

// Copies what the folder open at from holds into the folder open at to,
// each folder made anew and entered by its descriptor, never through a
// link; shown is to's path for messages.
Status copy_folder_at(int from, int to, const std::string& shown, const FileOps& files, int depth) {
  // The demo itself is depth 0. The limit bounds the recursion, and with it the open descriptors,
  // as each level holds two.
  if (depth > 32) return Status::Error(quoted_path(shown) + ": folders nested too deep");
  std::vector<FolderEntry> entries;
  if (list_folder_at(from, ".", files, entries) != 0) return Status::Error(std::strerror(errno));
  std::vector<std::string> names;
  for (FolderEntry& e : entries) names.push_back(std::move(e.name));
  // A fixed order makes a copy that fails partway stop at the same entry each time.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = shown + "/" + name;
    struct stat info;
    // Links are not followed, so one shows up as a link and is skipped below, being neither file
    // nor folder.
    if (files.stat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return Status::Error(quoted_path(path) + ": " + std::strerror(errno));
    }
    if (S_ISREG(info.st_mode)) {
      if (Status s = copy_file_at(from, to, name.c_str(), info.st_mode, files); !s.ok()) {
        return s.context("cannot copy " + quoted_path(path));
      }
      continue;
    }
    if (!S_ISDIR(info.st_mode)) continue;  // the demo holds files and folders alone
    // The owner needs full rights to fill the new folder: 0555 becomes 0755.
    const mode_t own = (info.st_mode & 07777) | S_IRWXU;
    if (files.make_folder(to, name.c_str(), own) != 0) {
      return Status::Error("cannot create " + quoted_path(path) + ": " + std::strerror(errno));
    }
    Fd source(files.open(from, name.c_str(), kReadFolder | O_NOFOLLOW, 0));
    Fd made(files.open(to, name.c_str(), kReadFolder | O_NOFOLLOW, 0));
    if (!source.valid() || !made.valid()) {
      return Status::Error("cannot copy " + quoted_path(path) + ": " + std::strerror(errno));
    }
    if (Status s = copy_folder_at(source.get(), made.get(), path, files, depth + 1); !s.ok()) {
      return s;
    }
    // The umask may have cut the mode when the folder was made: 0775 under umask 022 starts as
    // 0755 and is put back here.
    if (::fchmod(made.get(), own) != 0) {
      return Status::Error("cannot copy " + quoted_path(path) + ": " + std::strerror(errno));
    }
  }
  return Status();
}

}  // namespace

Status copy_demo(const std::string& dest, const FileOps& files) {
  return copy_demo(dest, share_folders(), files);
}

Status copy_demo(const std::string& dest, const std::vector<std::string>& folders,
                 const FileOps& files) {
  std::string demo;
  // Looked up before dest is opened, so a missing demo leaves dest alone.
  if (Status s = find_shared("demo", folders, demo); !s.ok()) return s.context("--demo");
  OutputFolder folder;
  if (Status s = OutputFolder::open_owned(dest, true, files, folder); !s.ok()) {
    return s.context("--demo");
  }
  std::vector<std::string> there;
  // Lists the folder already opened, the one the copy goes into. A listing that fails is refused
  // like a folder with something in it.
  if (!folder_names(folder, there) || !there.empty()) {
    return Status::Error("--demo: " + quoted_path(dest) +
                         " already exists and is not an empty folder; give a new one");
  }
  Fd source(files.open(AT_FDCWD, demo.c_str(), kReadFolder, 0));
  if (!source.valid()) {
    return Status::Error("--demo: cannot read " + quoted_path(demo) + ": " + std::strerror(errno));
  }
  std::string shown = dest;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  if (Status s = copy_folder_at(source.get(), folder.fd(), shown, files, 0); !s.ok()) {
    return s.context("--demo");
  }
  return Status();
}

}  // namespace tessela
