#include "commands.h"

int runSettings(const CliArgs&) { return usageError(); }
