#include "report/workers.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>

#include "base/strings.h"

namespace tessela {

namespace {

// How a child ends: 0 with its output written, kTaskFailed with the task's
// message written instead, kWriteFailed when the pipe took neither. Not 1,
// which a library that gives up (a sanitizer, a failed check) exits with.
constexpr int kTaskFailed = 86;
constexpr int kWriteFailed = 87;

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

using Clock = std::chrono::steady_clock;

[[noreturn]] void run_child(int fd, size_t index, const Task& task, pid_t parent) {
  // Killed with the caller: a signal that ends the program ends its tasks.
  // The caller may have ended before the request took hold.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(kWriteFailed);
  std::string output;
  Status status;
  try {
    status = task(index, output);
  } catch (const std::exception& e) {
    status = Status::Error(std::string("the task failed: ") + e.what());
  } catch (...) {
    status = Status::Error("the task failed");
  }
  const bool written = write_all(fd, status.ok() ? output : status.message());
  // _exit: the caller's buffered output and its objects belong to the
  // caller, and must be flushed or destroyed there only.
  ::_exit(!written ? kWriteFailed : status.ok() ? 0 : kTaskFailed);
}

std::string how_it_ended(int raw) {
  if (WIFSIGNALED(raw)) {
    return "the worker process was killed by signal " + std::to_string(WTERMSIG(raw)) + " (" +
           ::strsignal(WTERMSIG(raw)) + ")";
  }
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == kWriteFailed) {
    return "the worker process could not hand its result back";
  }
  return "the worker process ended with status " +
         std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : raw) + " and no result";
}

struct Child {
  pid_t pid = -1;
  int fd = -1;  // the read end of its pipe
  size_t index = 0;
  std::string bytes;
  int seconds = 0;  // its time limit, when above 0
  std::optional<Clock::time_point> deadline;
  bool stopped = false;  // killed at its deadline
};

int wait_for(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return raw;
}

// The children running; on the way out (an exception included) none is
// left behind: a child whose pipe is closed dies of SIGPIPE at its write.
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (Child& c : running_) {
      ::close(c.fd);
      wait_for(c.pid);
    }
  }

  std::vector<Child>& running() { return running_; }

  // Forks the child of task index, to be stopped after seconds when above
  // 0; false, with errno set, when no process or pipe could be made.
  bool start(size_t index, const Task& task, int seconds) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
      int saved = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      errno = saved;
      return false;
    }
    if (pid == 0) {
      ::close(fds[0]);
      run_child(fds[1], index, task, parent);
    }
    ::close(fds[1]);
    Child c;
    c.pid = pid;
    c.fd = fds[0];
    c.index = index;
    c.seconds = seconds;
    if (seconds > 0) c.deadline = Clock::now() + std::chrono::seconds(seconds);
    running_.push_back(std::move(c));
    return true;
  }

  // Kills the children past their deadline; their pipes then end.
  void stop_late() {
    const Clock::time_point now = Clock::now();
    for (Child& c : running_) {
      if (c.deadline && !c.stopped && now >= *c.deadline) {
        ::kill(c.pid, SIGKILL);
        c.stopped = true;
      }
    }
  }

  // How long poll may wait: until the nearest deadline, or for ever.
  int wait_ms() const {
    std::optional<Clock::time_point> nearest;
    for (const Child& c : running_) {
      if (c.deadline && !c.stopped && (!nearest || *c.deadline < *nearest)) nearest = c.deadline;
    }
    if (!nearest) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*nearest - Clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count() + 1, 0, 1 << 30));
  }

  // Reads what the children have written, and returns the position of one
  // that has finished, its pipe at its end, or running().size() for none.
  size_t read_some() {
    std::vector<pollfd> polled;
    for (const Child& c : running_) polled.push_back(pollfd{c.fd, POLLIN, 0});
    const int ready = ::poll(polled.data(), polled.size(), wait_ms());
    stop_late();
    if (ready <= 0) return running_.size();  // a deadline, or EINTR: again
    char buffer[1 << 16];
    for (size_t k = 0; k < polled.size(); ++k) {
      if (polled[k].revents == 0) continue;
      ssize_t n = ::read(running_[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return k;
      running_[k].bytes.append(buffer, static_cast<size_t>(n));
    }
    return running_.size();
  }

  // Reaps the child at position k and takes it out of running().
  TaskResult finish(size_t k) {
    Child c = std::move(running_[k]);
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(k));
    ::close(c.fd);
    const int raw = wait_for(c.pid);
    TaskResult result;
    if (c.stopped) {
      result.status =
          Status::Error("it ran past its time limit of " +
                        count_of(static_cast<size_t>(c.seconds), "second") + " and was stopped");
    } else if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
      result.output = std::move(c.bytes);
    } else if (WIFEXITED(raw) && WEXITSTATUS(raw) == kTaskFailed) {
      result.status = Status::Error(c.bytes);
    } else {
      result.status = Status::Error(how_it_ended(raw));
    }
    return result;
  }

 private:
  std::vector<Child> running_;
};

}  // namespace

int default_workers() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<TaskResult> run_in_workers(size_t count, int workers, const Task& task,
                                       const TaskEnded& ended, int seconds) {
  std::vector<TaskResult> results(count);
  const size_t bound = static_cast<size_t>(std::max(1, workers));
  Pool pool;
  size_t next = 0;
  while (next < count || !pool.running().empty()) {
    while (next < count && pool.running().size() < bound) {
      if (pool.start(next, task, seconds)) {
        ++next;
        continue;
      }
      // Out of processes: wait for a running child to make room, or fail
      // this task when none runs.
      if (!pool.running().empty()) break;
      results[next].status =
          Status::Error(std::string("cannot start a worker process: ") + std::strerror(errno));
      if (ended) ended(next);
      ++next;
    }
    if (pool.running().empty()) continue;
    const size_t done = pool.read_some();
    if (done < pool.running().size()) {
      const size_t index = pool.running()[done].index;
      results[index] = pool.finish(done);
      if (ended) ended(index);
    }
  }
  return results;
}

}  // namespace tessela
