/*
 * Declares the entry points and command table entries of the info and list commands.
 */
#pragma once

#include "cli/CliCommand.h"

namespace tarnwick::cli {

int runInfo(std::span<const std::string_view> args, CliStreams streams);
int runList(std::span<const std::string_view> args, CliStreams streams);

extern const CliCommand infoCommand;
extern const CliCommand listCommand;

} // namespace tarnwick::cli
