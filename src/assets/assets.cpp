#include "assets/assets.h"

#include <cstdio>
#include <cstdlib>

namespace orb {
namespace assets_generated {
extern const AssetEntry entries[];
}

std::optional<Bytes> find_asset(std::string_view name) {
  for (const AssetEntry* e = assets_generated::entries; e->name; ++e)
    if (name == e->name) return Bytes{e->bytes.data(), e->bytes.size()};
  return std::nullopt;
}

Bytes asset(std::string_view name) {
  if (std::optional<Bytes> bytes = find_asset(name)) return *bytes;
  std::fprintf(stderr, "orb: asset %.*s is not built in\n", int(name.size()), name.data());
  std::abort();
}

}  // namespace orb
