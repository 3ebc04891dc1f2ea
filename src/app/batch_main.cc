// tessela-batch: the pipeline over a range of clusters, driven by options.
#include <string>
#include <vector>

#include "app/batch.h"
#include "corpus/diagnostics.h"

int main(int argc, char** argv) {
  set_program_name("tessela-batch");
  return batch_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
