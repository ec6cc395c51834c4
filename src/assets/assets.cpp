#include "assets/assets.h"

#include <cstdio>
#include <cstdlib>

namespace orb {
namespace assets_generated {
extern const AssetEntry entries[];
}

Bytes asset(std::string_view name) {
  for (const AssetEntry* e = assets_generated::entries; e->name; ++e)
    if (name == e->name) return {e->bytes.data(), e->bytes.size()};
  std::fprintf(stderr, "orb: asset %.*s is not built in\n", int(name.size()), name.data());
  std::abort();
}

}  // namespace orb
