/*
 * Writes, reads and checks the fixed DDS header and the optional DX10 header that follows it. Both
 * writers move the caller's vector into a ByteWriter, append little-endian fields, and move it
 * back, so they add to whatever the vector already holds. readDdsHeader checks the length once and
 * then reads fields, skipping the reserved words. It returns the magic and size fields as found,
 * without judging them. The remaining helpers test the magic, compare pixel formats, detect a DX10
 * FourCC, and read the DXGI format.
 */
#include "assets/textures/DdsHeader.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/ByteWriter.h"

#include <string>
#include <utility>

namespace tarnwick {

void writeDDSheader(std::vector<uint8_t>& out, const DdsHeader& header) {
    // Moved back at the end; without that, out would be left in a moved-from state.
    ByteWriter writer(std::move(out)); // keeps the buffer and what it holds
    writer.u32LE(dds::magic).u32LE(dds::headerFieldsSize);
    writer.u32LE(header.flags).u32LE(header.height).u32LE(header.width);
    // Offsets so far: magic 0, size 4, flags 8, height 12, width 16, pitch 20, depth 24, mip count
    // 28.
    writer.u32LE(header.pitchOrLinearSize).u32LE(0 /* depth */).u32LE(header.mipMapCount);
    // Eleven words fill bytes 32 to 76, so the pixel format lands at dds::pixelFormatAt.
    writer.zeros(11 * 4); // reserved
    writer.u32LE(dds::pixelFormatSize).u32LE(header.pixelFormatFlags).u32LE(header.fourCC);
    writer.u32LE(header.rgbBitCount).u32LE(header.redMask).u32LE(header.greenMask);
    writer.u32LE(header.blueMask).u32LE(header.alphaMask);
    writer.u32LE(header.caps).u32LE(header.caps2);
    // Caps end at 116, and three more words bring the total to 128, which is dds::headerSize.
    writer.zeros(3 * 4); // caps3, caps4, reserved
    out = writer.take();
}

DdsFileHeader readDdsHeader(std::span<const uint8_t> file) {
    // Checking the full length up front means none of the reads below can run past the file.
    if (file.size() < dds::headerSize)
        throw DamagedFileError("the DDS file of " + std::to_string(file.size()) +
                               " bytes is shorter than its header (" +
                               std::to_string(dds::headerSize) + " bytes)");
    ByteReader in(file);
    DdsFileHeader read;
    // Both size fields are returned unchecked, for the caller to compare.
    read.magic = in.readU32LE();
    read.headerFieldsSize = in.readU32LE();
    DdsHeader& h = read.fields;
    h.flags = in.readU32LE();
    h.height = in.readU32LE();
    h.width = in.readU32LE();
    h.pitchOrLinearSize = in.readU32LE();
    in.readU32LE(); // depth
    h.mipMapCount = in.readU32LE();
    // Jumps over the reserved words, to the same offset the writer reaches.
    in.seek(dds::pixelFormatAt);
    read.pixelFormatSize = in.readU32LE();
    h.pixelFormatFlags = in.readU32LE();
    h.fourCC = in.readU32LE();
    h.rgbBitCount = in.readU32LE();
    h.redMask = in.readU32LE();
    h.greenMask = in.readU32LE();
    h.blueMask = in.readU32LE();
    h.alphaMask = in.readU32LE();
    h.caps = in.readU32LE();
    h.caps2 = in.readU32LE();
    return read;
}

bool startsDdsFile(std::span<const uint8_t> file) {
    // Only the four magic bytes are checked.
    return file.size() >= 4 && ByteReader(file).readU32LE() == dds::magic;
}

bool samePixelFormat(const DdsHeader& a, const DdsHeader& b) {
    return a.pixelFormatFlags == b.pixelFormatFlags && a.fourCC == b.fourCC &&
           a.rgbBitCount == b.rgbBitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

bool namesDx10Header(const DdsHeader& header) {
    // The FourCC counts only when the FourCC flag is set.
    return (header.pixelFormatFlags & dds::pixelsFourCC) != 0 && header.fourCC == dds::dx10FourCC;
}

void writeDx10Header(std::vector<uint8_t>& out, uint32_t dxgiFormat) {
    ByteWriter writer(std::move(out));
    writer.u32LE(dxgiFormat).u32LE(dds::dx10Texture2D).u32LE(0 /* flags */);
    writer.u32LE(1 /* array size */).u32LE(0 /* alpha mode unknown */);
    out = writer.take();
}

std::optional<uint32_t> readDxgiFormat(std::span<const uint8_t> file) {
    if (file.size() < dds::dx10HeaderSize)
        return std::nullopt;
    // The DXGI format is the first u32 after the 128-byte DDS header.
    return ByteReader(file, dds::headerSize).readU32LE();
}

} // namespace tarnwick
