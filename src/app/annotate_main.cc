// tessela-annotate: raw news articles into the corpus layout, and CST
// relations found for clusters nobody annotated.
#include <iostream>
#include <string>
#include <vector>

#include "app/annotate.h"
#include "app/cli.h"

int main(int argc, char** argv) {
  return tessela::annotate_main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                std::cout, std::cerr, tessela::process_terminals());
}
