// Tasks run in worker processes, for work done by a library that is not
// thread-safe (Graphviz keeps global state): each task runs in a child
// process of its own, forked from the caller, and hands its output back
// through a pipe. A task that crashes its process fails alone.
//
// A child sees the caller's memory as it was at the fork and changes
// nothing in it; only its output comes back. A child dies with the caller,
// however the caller ends (a signal included), so no task outlives the
// program. Call from a process that runs no other thread at the time: the
// child holds only the calling thread, so a lock another thread held at
// the fork would never be released in it.
#ifndef TESSELA_REPORT_WORKERS_H_
#define TESSELA_REPORT_WORKERS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"

namespace tessela {

// What a task made: output when ok; otherwise the task's own message, or
// how its process ended.
struct TaskResult {
  Status status;
  std::string output;
};

// Runs in the child; fills output, or fails with a message for the user.
using Task = std::function<Status(size_t index, std::string& output)>;

// The number of cores, at least 1: the default bound on workers.
int default_workers();

// Called in the caller's process each time a task has ended.
using TaskEnded = std::function<void(size_t index)>;

// Runs task(0) to task(count - 1), each in a child process, at most workers
// (at least 1) at a time, and returns their results in index order, the
// same whatever the number of workers. ended, when set, is told of each
// task as it ends, in the order they end. A task still running after
// seconds (when above 0) is killed, and fails saying so.
std::vector<TaskResult> run_in_workers(size_t count, int workers, const Task& task,
                                       const TaskEnded& ended = nullptr, int seconds = 0);

}  // namespace tessela

#endif  // TESSELA_REPORT_WORKERS_H_
