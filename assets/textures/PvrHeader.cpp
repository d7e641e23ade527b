/*
 * Writes and parses the 52-byte PVR version 3 header as thirteen little-endian 32-bit words in
 * field order, with the 64-bit pixel format split into its low word and then its high word.
 * writePVRheader appends to whatever the caller's buffer already holds. readPvrHeader checks the
 * length before it reads any field. startsPvrFile looks only at the first word.
 */
#include "assets/textures/PvrHeader.h"

#include "assets/AssetsErrors.h"
#include "assets/ByteReader.h"
#include "assets/ByteWriter.h"

#include <string>
#include <utility>

namespace tarnwick {

void writePVRheader(std::vector<uint8_t>& out, const PvrHeader& header) {
    // The writer takes ownership of `out` for the duration, so `out` is left moved-from until the
    // take() at the end gives the grown buffer back.
    ByteWriter writer(std::move(out)); // keeps the buffer and what it holds
    writer.u32LE(header.version).u32LE(header.flags);
    // Low word first: for pvr::rgb(8), this word holds the channel names and the next one holds
    // 0x00080808, the three bit counts.
    writer.u32LE(static_cast<uint32_t>(header.pixelFormat));
    writer.u32LE(static_cast<uint32_t>(header.pixelFormat >> 32));
    writer.u32LE(header.colourSpace).u32LE(header.channelType);
    writer.u32LE(header.height).u32LE(header.width).u32LE(header.depth);
    writer.u32LE(header.surfaceCount).u32LE(header.faceCount).u32LE(header.mipMapCount);
    writer.u32LE(header.metadataSize);
    out = writer.take();
}

bool startsPvrFile(std::span<const uint8_t> file) {
    // The size check comes first, so a file of fewer than 4 bytes returns false without reading.
    return file.size() >= 4 && ByteReader(file).readU32LE() == pvr::magic;
}

PvrHeader readPvrHeader(std::span<const uint8_t> file) {
    // Rejecting short input up front keeps all thirteen reads below inside the span; metadata and
    // pixels are not checked here.
    if (file.size() < pvr::headerSize)
        throw DamagedFileError("the PVR file of " + std::to_string(file.size()) +
                               " bytes is shorter than its header (" +
                               std::to_string(pvr::headerSize) + " bytes)");
    ByteReader in(file);
    PvrHeader h;
    h.version = in.readU32LE();
    h.flags = in.readU32LE();
    h.pixelFormat = in.readU32LE();
    // Reassembles the pixel format in the same low-then-high order that writePVRheader uses.
    h.pixelFormat |= uint64_t(in.readU32LE()) << 32;
    h.colourSpace = in.readU32LE();
    h.channelType = in.readU32LE();
    h.height = in.readU32LE();
    h.width = in.readU32LE();
    h.depth = in.readU32LE();
    h.surfaceCount = in.readU32LE();
    h.faceCount = in.readU32LE();
    h.mipMapCount = in.readU32LE();
    h.metadataSize = in.readU32LE();
    return h;
}

} // namespace tarnwick
