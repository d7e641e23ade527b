#pragma once

#include "assets/ContainerListing.h"
#include "assets/ObjectRow.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarnwick {

namespace rowloop {

// Calls `step`; false only when it returns false, so a step may return nothing.
template <typename Step, typename... Args> bool goesOn(Step& step, Args&&... args) {
    if constexpr (std::is_void_v<std::invoke_result_t<Step&, Args...>>) {
        step(std::forward<Args>(args)...);
        return true;
    } else {
        return static_cast<bool>(step(std::forward<Args>(args)...));
    }
}

} // namespace rowloop

// Builds the row of every entry of an opened file in list order (1 to rowCount), with one
// ImageRowBuilder so that a row costs no allocation of its own, and hands each to
// `each(row, built)`; `built` is valid during the call only. `each` may return false to stop
// before the next row. An exception ends the loop.
template <typename Each>
void forEachObjectRow(std::span<const uint8_t> image, const ListedImage& listing,
                      std::string_view assetsBaseName, Each&& each) {
    ImageRowBuilder rows(image, listing, assetsBaseName);
    for (int32_t row = 1; row <= listing.rowCount; ++row)
        if (!rowloop::goesOn(each, row, rows.build(row)))
            return;
}

// The same, but a row whose building or handling throws goes to `failed(row, error)`, and the
// loop goes on with the next row unless `failed` returns false.
template <typename Each, typename Failed>
void forEachObjectRow(std::span<const uint8_t> image, const ListedImage& listing,
                      std::string_view assetsBaseName, Each&& each, Failed&& failed) {
    ImageRowBuilder rows(image, listing, assetsBaseName);
    for (int32_t row = 1; row <= listing.rowCount; ++row) {
        bool goOn = true;
        try {
            goOn = rowloop::goesOn(each, row, rows.build(row));
        } catch (const std::exception& error) {
            goOn = rowloop::goesOn(failed, row, error);
        }
        if (!goOn)
            return;
    }
}

} // namespace tarnwick
