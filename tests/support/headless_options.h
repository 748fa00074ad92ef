#pragma once
// The options of a headless app whose documents and resources live in a scratch directory of the
// case's own (the resource directory made, so the app finds it empty rather than missing).

#include <filesystem>

#include "engine/app/options.h"

namespace test_support {

inline engine::AppOptions headlessOptions(const std::filesystem::path& dir) {
  engine::AppOptions o;
  o.headless = true;
  o.documentsDir = (dir / "docs").string();
  o.resourceDir = (dir / "res").string();
  std::filesystem::create_directories(o.resourceDir);
  return o;
}

}  // namespace test_support
