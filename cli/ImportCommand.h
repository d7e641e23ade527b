/*
 * Declares the import command's entry point and its command table entry.
 */
#pragma once

#include "cli/CliCommand.h"

namespace tarnwick::cli {

int runImport(std::span<const std::string_view> args, CliStreams streams);

extern const CliCommand importCommand;

} // namespace tarnwick::cli
