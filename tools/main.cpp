// vecfont: the command-line tool for people who design and use vector fonts.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"vecfont: draw, render, check, sheet and compile DRAW-macro vector fonts"};
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
