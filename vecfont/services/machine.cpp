// The Machine's construction and its table of live variable references (VARPTR$).
#include "vecfont/services/machine.h"

#include <algorithm>

namespace vecfont {

Machine::Machine(MachineConfig config) : config_(std::move(config)) {
  console_.cells.assign(static_cast<size_t>(console_.rows) * console_.columns, TextCell{});
  bindings_.reserve(16);
}

// References that outlive the machine are disarmed: their destructor then has nothing to
// unbind.
Machine::~Machine() {
  for (FileChannel& channel : channels_)
    if (channel.file) std::fclose(channel.file);
  for (Binding& binding : bindings_)
    if (binding.owner) binding.owner->machine_ = nullptr;
}

VarRef::VarRef(Machine* machine, uint16_t handle, uint8_t type) noexcept
    : machine_(machine), handle_(handle) {
  bytes_[0] = static_cast<char>(type);
  bytes_[1] = static_cast<char>(handle & 0xFF);
  bytes_[2] = static_cast<char>(handle >> 8);
  machine_->own(handle_, this);
}

VarRef::VarRef(VarRef&& other) noexcept : machine_(other.machine_), handle_(other.handle_) {
  std::copy(other.bytes_, other.bytes_ + 3, bytes_);
  other.machine_ = nullptr;
  if (machine_) machine_->own(handle_, this);
}

VarRef::~VarRef() {
  if (machine_) machine_->unbind(handle_);
}

std::string operator+(std::string_view prefix, const VarRef& ref) {
  std::string macro;
  macro.reserve(prefix.size() + 3);
  macro.append(prefix).append(ref.bytes());
  return macro;
}

// Handles count up and wrap, skipping 0 and live ones, so that a stale reference rarely names
// a newer binding; when it does, it names a live variable of the right type, never freed memory.
VarRef Machine::bind(uint8_t type, void* target) {
  auto live = [this](uint16_t h) {
    return std::any_of(bindings_.begin(), bindings_.end(),
                       [h](const Binding& b) { return b.handle == h; });
  };
  while (nextHandle_ == 0 || live(nextHandle_)) ++nextHandle_;
  uint16_t handle = nextHandle_++;
  bindings_.push_back({handle, type, target, nullptr});
  return VarRef(this, handle, type);
}

VarRef Machine::varptr(int16_t& variable) {
  return bind(2, &variable);
}
VarRef Machine::varptr(std::string& variable) {
  return bind(3, &variable);
}

void Machine::own(uint16_t handle, VarRef* owner) noexcept {
  for (Binding& b : bindings_)
    if (b.handle == handle) b.owner = owner;
}

void Machine::unbind(uint16_t handle) noexcept {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [handle](const Binding& b) { return b.handle == handle; });
  if (it != bindings_.end()) bindings_.erase(it);
}

const Machine::Binding* Machine::resolve(std::string_view refBytes) const noexcept {
  if (refBytes.size() < 3) return nullptr;
  auto type = static_cast<uint8_t>(refBytes[0]);
  auto handle = static_cast<uint16_t>(static_cast<uint8_t>(refBytes[1]) |
                                      (static_cast<uint8_t>(refBytes[2]) << 8));
  for (const Binding& b : bindings_)
    if (b.handle == handle && b.type == type) return &b;
  return nullptr;
}

}  // namespace vecfont
