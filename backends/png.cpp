// PNG pictures of the screen.
#include "backends/png.h"

namespace vecfont {

std::string writeScreenPng(const Machine&, const std::filesystem::path&) { return "not yet"; }
std::string textScreenUtf8(const Machine&) { return {}; }

}  // namespace vecfont
