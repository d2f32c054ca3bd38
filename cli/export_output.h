// How the export commands of kestrava-cli report: the program's message on
// stdout (exit 0), or its error message on stderr (exit 2).
#pragma once

#include <cstdio>
#include <string>

#include "export/export_run.h"
#include "persist/text_util.h"

inline int printExportResult(const ExportResult& result) {
  const ExportMessage message = exportMessage(result);
  const std::string text = toUtf8(message.text) + "\n";
  std::fputs(text.c_str(), message.isError ? stderr : stdout);
  return message.isError ? 2 : 0;
}
