/*
 * Declares the entry points of the four export commands and the CliCommand entries that name them;
 * each run function takes the command's arguments and streams and returns an exit status.
 */
#pragma once

#include "cli/CliCommand.h"

namespace tarnwick::cli {

int runExtract(std::span<const std::string_view> args, CliStreams streams);
int runExtractResS(std::span<const std::string_view> args, CliStreams streams);
int runTex2Dds(std::span<const std::string_view> args, CliStreams streams);
int runFileList(std::span<const std::string_view> args, CliStreams streams);

extern const CliCommand extractCommand;
extern const CliCommand extractResSCommand;
extern const CliCommand tex2ddsCommand;
extern const CliCommand fileListCommand;

} // namespace tarnwick::cli
