// tessela-batch: the pipeline over a range of clusters, driven by options.
#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "corpus/diagnostics.h"

int main(int argc, char** argv) {
  set_program_name("tessela-batch");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  BatchOptions options;
  std::string why;
  if (!parse_batch_options(args, options, why)) {
    error(why);
    std::cerr << batch_synopsis() << std::endl;
    return 2;
  }
  if (options.help) {
    std::cout << batch_usage() << std::flush;
    return 0;
  }
  return run_batch(options);
}
