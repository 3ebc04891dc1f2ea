// tessela-batch: the pipeline over a range of clusters, driven by options.
#include <malloc.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"

namespace {

std::atomic<bool> stop_requested{false};

// The first interrupt lets the clusters in progress finish, so that each
// cluster folder is either wholly old or wholly new; a second one ends the
// program at once (SA_RESETHAND).
void request_stop(int) { stop_requested.store(true); }

}  // namespace

int main(int argc, char** argv) {
  // Each cluster frees what it allocated; handing that memory back to the
  // system after every cluster makes every core of a many-threaded run
  // flush its page tables. Keep it for the next cluster instead.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = request_stop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  return tessela::batch_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                             std::cout, std::cerr, &stop_requested, tessela::process_terminals());
}
