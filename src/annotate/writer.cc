#include "annotate/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/strings.h"
#include "corpus/corpus.h"
#include "files/output.h"

namespace tessela {

namespace {

// The first name beside the annotation file that is free: Cluster<N>.xml.old,
// then .old2, .old3...; empty when none of the first thousand is.
std::string kept_name(int fd, const std::string& name) {
  for (int k = 1; k <= 1000; ++k) {
    std::string candidate = name + ".old" + (k == 1 ? "" : std::to_string(k));
    if (faccessat(fd, candidate.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      return candidate;
    }
  }
  return "";
}

}  // namespace

Status write_annotation(int32_t cluster, const std::string& root, const std::string& text,
                        bool replace, Diagnostics& diagnostics, const FileOps& files) {
  const std::string path = annotation_path(root, cluster);
  const std::string folder_path = cluster_folder(root, cluster) + "/" + kAnnotationFolder + "/";
  const std::string name = "Cluster" + std::to_string(cluster) + ".xml";
  struct stat st {};
  const bool exists = files.stat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && is_machine_failure(errno)) {
    // It may be there: writing on would replace it unasked.
    return Status::Error(StatusCode::kMachine, std::strerror(errno)).in_file(path);
  }
  if (exists && !replace) {
    return Status::Error(quoted_path(path) +
                         ": an annotation exists and is left alone (--replace replaces it, "
                         "keeping it beside)");
  }
  if (files.make_folder(AT_FDCWD, folder_path.c_str(), 0777) != 0 && errno != EEXIST) {
    return Status::Error(StatusCode::kCannotOpen, std::strerror(errno)).in_file(folder_path);
  }
  OutputFolder folder;
  if (Status s = OutputFolder::open_given(folder_path, files, folder); !s.ok()) return s;
  if (Status s = folder.recover(diagnostics); !s.ok()) return s;
  std::string kept;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      return Status::Error(quoted_path(path) + ": is not a regular file; it is left alone");
    }
    // A second name for the old file, made before the new one takes its
    // place: the old annotation is never without a name.
    kept = kept_name(folder.fd(), name);
    if (kept.empty()) {
      return Status::Error(quoted_path(path) + ": no free name to keep the old annotation as");
    }
    if (linkat(folder.fd(), name.c_str(), folder.fd(), kept.c_str(), 0) != 0) {
      return Status::Error(std::string("cannot keep the old annotation: ") + std::strerror(errno))
          .in_file(path);
    }
  }
  OutputSet set;
  set.add(folder.prefix() + name, text);
  if (!set.commit(diagnostics, folder)) {
    if (!kept.empty()) unlinkat(folder.fd(), kept.c_str(), 0);
    return Status::Error(quoted_path(path) + ": not written");
  }
  if (!kept.empty())
    diagnostics.note(quoted_path(path) + ": the old one kept as " +
                     quoted_path(folder.prefix() + kept));
  return Status();
}

}  // namespace tessela
