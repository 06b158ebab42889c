/*
 * Maps each host key except None to its name and back, scanning the same twelve-row table, so both
 * directions always agree on the spelling.
 */
#include "keys.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<HostKey, std::string_view>, 12> kHostKeyNames = {{
    {HostKey::Pause, "ctrl-p"},
    {HostKey::Step, "ctrl-o"},
    {HostKey::Textures, "ctrl-t"},
    {HostKey::Shadows, "ctrl-s"},
    {HostKey::Viewpoint, "ctrl-v"},
    {HostKey::WriteFrames, "ctrl-w"},
    {HostKey::Film, "ctrl-m"},
    {HostKey::Close, "ctrl-x"},
    {HostKey::Help, "f1"},
    {HostKey::Hud, "f2"},
    {HostKey::Faster, "pageup"},
    {HostKey::Slower, "pagedown"},
}};

}  // namespace

std::string_view hostKeyName(HostKey key) {
  for (const auto& [k, name] : kHostKeyNames) {
    if (k == key) return name;
  }
  // HostKey::None has no row, so it falls through to an empty view.
  return {};
}

std::optional<HostKey> hostKeyFromName(std::string_view name) {
  for (const auto& [k, n] : kHostKeyNames) {
    if (n == name) return k;
  }
  // Names compare exactly: "F1" or "Ctrl-P" finds nothing, since the table holds them in lower
  // case.
  return std::nullopt;
}
