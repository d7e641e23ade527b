#pragma once

#include "assets/AssetsTable.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// How a file that is no serialized file is reported, before the reason.
inline constexpr std::string_view notSerializedPrefix = "not a Unity serialized file: ";

// Empty when the first bytes of `image` can be the header of a Unity serialized file; otherwise
// why they cannot: too short for a header, a bundle's signature, a format version no Unity writes,
// a negative size, metadata running into the object data, or no version string where the format
// keeps it.
// `header` holds the values read from the first 20 bytes (unused when the image is shorter).
std::string notSerializedReason(std::span<const uint8_t> image, const AssetsHeader& header);

// Empty unless the header's file size promises more bytes than the image holds, that is the file
// was cut short; then that mismatch in plain words.
std::string truncationProblem(std::size_t imageSize, const AssetsHeader& header);

} // namespace tarnwick
