#pragma once

// How the fuzz targets read their input, the check of the promises they make, and the layouts of
// the inputs made of several parts. The seed writer builds its inputs with the same layouts, so
// every seed reaches the code it is for.

#include "assets/textures/TextureConverter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace tarnwick::fuzz {

// A property the code promises does not hold: report it and stop, so libFuzzer keeps the input.
inline void require(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

// Takes fields from the front of an input. Past the end numbers read as zero and parts as empty,
// so every byte string is a valid input.
class InputReader {
  public:
    explicit InputReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t u8() { return data_.empty() ? 0 : take(1)[0]; }
    uint16_t u16() {
        const uint16_t low = u8();
        return static_cast<uint16_t>(low | u8() << 8);
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() {
        const uint32_t low = u16();
        return static_cast<int32_t>(low | uint32_t{u16()} << 16);
    }
    // Up to `count` bytes: fewer when the input ends first.
    std::span<const uint8_t> bytes(std::size_t count) {
        return take(std::min(count, data_.size()));
    }
    std::span<const uint8_t> rest() { return take(data_.size()); }

  private:
    std::span<const uint8_t> take(std::size_t count) {
        const std::span<const uint8_t> part = data_.first(count);
        data_ = data_.subspan(count);
        return part;
    }

    std::span<const uint8_t> data_;
};

// Writes fields the way InputReader reads them.
class InputWriter {
  public:
    InputWriter& u8(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    InputWriter& u16(uint16_t value) { return u8(static_cast<uint8_t>(value)).u8(value >> 8); }
    InputWriter& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
    InputWriter& i32(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        return u16(static_cast<uint16_t>(bits)).u16(static_cast<uint16_t>(bits >> 16));
    }
    InputWriter& bytes(std::span<const uint8_t> part) {
        bytes_.insert(bytes_.end(), part.begin(), part.end());
        return *this;
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Version digits of the texture layouts: before 3 (pixels at 48), 3.0 to 3.4 (52), from 3.5 on
// (56), in the forms the version strings of real files take.
inline constexpr std::array<VersionDigits, 6> textureVersions = {
    {{2, 6}, {3, 4}, {3, 5}, {4, 6}, {5, 3}, {2017, 4}}};

// FuzzConvertTexture: a mode byte, then Texture2D data. The mode's low three bits choose the
// version: 0 to 5 one of textureVersions, 6 and 7 the layout the data itself shows (the digits a
// file of format 8 or older gets). Bit 3 asks the preview to flip the rows.
inline constexpr uint8_t convertVersionBits = 0x7, convertFlipBit = 0x8;

// FuzzDdsImport: a flags byte, four 16-bit fields, then the raw texture file and the DDS file.
struct DdsImportInput {
    static constexpr uint8_t manualBit = 0x1, reverseBit = 0x2, roundTripBit = 0x10;
    static constexpr int layoutShift = 2; // two bits: 0 and 3 → 56, 1 → 52, 2 → 48

    uint8_t flags = 0;
    uint16_t imageLength = 0;
    int16_t windowOffset = 0;
    int16_t windowSize = 0;
    uint16_t texLength = 0;
    std::span<const uint8_t> tex; // in round-trip mode: Texture2D data, converted by the target
    std::span<const uint8_t> dds; // the rest of the input

    std::size_t layoutPixelStart() const {
        static constexpr std::size_t starts[] = {56, 52, 48, 56};
        return starts[(flags >> layoutShift) & 3];
    }
    // The digits of the layout whose pixels start at layoutPixelStart().
    VersionDigits layoutVersion() const {
        static constexpr VersionDigits versions[] = {{3, 5}, {3, 4}, {2, 6}, {3, 5}};
        return versions[(flags >> layoutShift) & 3];
    }

    static DdsImportInput read(std::span<const uint8_t> data) {
        InputReader in(data);
        DdsImportInput input;
        input.flags = in.u8();
        input.imageLength = in.u16();
        input.windowOffset = in.i16();
        input.windowSize = in.i16();
        input.texLength = in.u16();
        input.tex = in.bytes(input.texLength);
        input.dds = in.rest();
        return input;
    }
    std::vector<uint8_t> write() const {
        InputWriter out;
        out.u8(flags).u16(imageLength).i16(windowOffset).i16(windowSize).u16(texLength);
        return out.bytes(tex).bytes(dds).take();
    }
};

// FuzzRebuild: a flags byte, the entry to import, a replacement cell, then the assets image and
// the replacement file.
struct RebuildInput {
    static constexpr uint8_t fixImportOffBit = 0x1, replaceCellBit = 0x2;

    uint8_t flags = 0;
    uint16_t entry = 0;     // which readable entry, counted modulo their number
    uint8_t cellColumn = 0; // modulo 3: OFFSET, SIZE or INFO, replaced when replaceCellBit is set
    int32_t cellValue = 0;  // the number written into that cell
    uint16_t imageLength = 0;
    std::span<const uint8_t> image;
    std::span<const uint8_t> replacement; // the rest of the input

    static RebuildInput read(std::span<const uint8_t> data) {
        InputReader in(data);
        RebuildInput input;
        input.flags = in.u8();
        input.entry = in.u16();
        input.cellColumn = in.u8();
        input.cellValue = in.i32();
        input.imageLength = in.u16();
        input.image = in.bytes(input.imageLength);
        input.replacement = in.rest();
        return input;
    }
    std::vector<uint8_t> write() const {
        InputWriter out;
        out.u8(flags).u16(entry).u8(cellColumn).i32(cellValue).u16(imageLength);
        return out.bytes(image).bytes(replacement).take();
    }
};

} // namespace tarnwick::fuzz
