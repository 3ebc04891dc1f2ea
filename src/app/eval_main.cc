// tessela-eval: ROUGE of summaries against reference summaries.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/eval.h"

int main(int argc, char** argv) {
  return tessela::eval_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                            std::cout, std::cerr, tessela::process_terminals());
}
