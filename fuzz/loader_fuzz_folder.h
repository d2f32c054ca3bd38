// The program folder a loader's fuzz target reads in: one of its own with a
// Docs folder (where a load keeps its text store), removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "test_support.h"

// Makes the folder (once per process) and returns the path a target writes
// its input to.
inline std::string makeLoaderFuzzFolder() {
  static std::unique_ptr<ProgramFolder> folder;
  folder = std::make_unique<ProgramFolder>();
  std::filesystem::create_directories(folder->file("/Docs"));
  std::atexit([] { folder.reset(); });
  return folder->file("/input.gpx");
}
