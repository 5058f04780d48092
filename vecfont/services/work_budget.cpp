// The command's work budget: what a statement may do, what was done, and what ran over.
#include "vecfont/services/work_budget.h"

#include <algorithm>

#include "vecfont/services/cp437.h"

namespace vecfont {

uint64_t WorkBudget::allowance(uint64_t statementLimit) const noexcept {
  const uint64_t left = spent_ < total_ ? total_ - spent_ : 0;
  const uint64_t most = std::max(left, floor_);
  return statementLimit == 0 ? most : std::min(statementLimit, most);
}

void WorkBudget::spend(uint64_t work) noexcept {
  spent_ = work > UINT64_MAX - spent_ ? UINT64_MAX : spent_ + work;
}

void WorkBudget::overran(int code) {
  if (code < 0 || code > 255 || noted_[static_cast<size_t>(code)]) return;
  noted_[static_cast<size_t>(code)] = true;
  overruns_.push_back(code);
}

std::string WorkBudget::overrunText(uint64_t statementLimit) const {
  if (overruns_.empty()) return {};
  // The first few by code and character; the rest counted, so that the line stays a line.
  constexpr size_t kNamed = 12;
  std::string text = "glyphs stopped by the work limit: ";
  for (size_t i = 0; i < overruns_.size() && i < kNamed; ++i) {
    if (i) text += ", ";
    const char byte = static_cast<char>(overruns_[i]);
    text += std::to_string(overruns_[i]) + " ('" + cp437ToUtf8({&byte, 1}, true) + "')";
  }
  if (overruns_.size() > kNamed)
    text += " and " + std::to_string(overruns_.size() - kNamed) + " more";
  text += " (";
  if (statementLimit)
    text += "a glyph may do " + std::to_string(statementLimit) + " units of work, ";
  text += "the command " + std::to_string(total_) + " in all, then " + std::to_string(floor_) +
          " a glyph)";
  return text;
}

}  // namespace vecfont
