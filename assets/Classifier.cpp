/*
 * Classifies one serialized object by its class id. distTYPE reads the name at the front of the
 * object's data window, then narrows that window to the payload and records extension, texture
 * format, text magic or audio details in an EntryClassification. Every field read goes through an
 * ObjectWindow over the current window and throws DamagedFileError outside it. The window is moved
 * in place, so each step sees only what the earlier steps left. tableStreamedRange runs the same
 * classification on one table entry to learn whether its data lies in a companion file.
 */
#include "assets/Classifier.h"

#include "assets/ByteReader.h"
#include "assets/ClassIds.h"
#include "assets/NameTables.h"
#include "assets/textures/TextureLayout.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>

namespace tarnwick {

namespace {

// The bytes of the current data window.
std::span<const uint8_t> windowOf(std::span<const uint8_t> image,
                                  const EntryClassification& state) {
    // Offset and size are not checked here, so subspan relies on the window lying inside the
    // image.
    return image.subspan(static_cast<std::size_t>(state.entryOffset),
                         static_cast<std::size_t>(state.entrySize));
}

// A reader over the current data window, reporting positions back as absolute offsets.
class ObjectWindow {
  public:
    ObjectWindow(std::span<const uint8_t> image, const EntryClassification& state)
        : start_(state.entryOffset), reader_(windowOf(image, state)) {}

    ByteReader& reader() { return reader_; }
    int32_t absolute(std::size_t relative) const { return start_ + static_cast<int32_t>(relative); }
    int32_t remainingAfter(std::size_t relative) const {
        return static_cast<int32_t>(reader_.size() - relative);
    }

  private:
    int32_t start_;
    ByteReader reader_;
};

[[noreturn]] void damaged(const std::string& what) {
    throw DamagedFileError(what);
}

// Moves the window's start forward by `count` bytes.
void advanceWindow(EntryClassification& state, int32_t count) {
    state.entryOffset += count;
    state.entrySize -= count;
}

// Name length, name bytes padded to a multiple of four; zero bytes never reach the name.
void getname(std::span<const uint8_t> image, EntryClassification& state) {
    ObjectWindow window(image, state);
    ByteReader& reader = window.reader();
    if (!reader.canRead(4))
        damaged("the object is too short for a name length (" + std::to_string(reader.size()) +
                " bytes)");
    const int32_t length = reader.readI32LE();
    if (length < 0)
        damaged("the name length " + std::to_string(length) + " is negative");
    // The name length is rounded up in 64 bits so a length near INT32_MAX cannot overflow: 5 gives
    // 8, while 8 and 0 stay as they are.
    const int64_t padded = length % 4 == 0 ? length : 4 * (int64_t{length} / 4 + 1);
    if (!reader.canRead(static_cast<std::size_t>(padded)))
        damaged("the name length " + std::to_string(length) + " runs past the end of the object (" +
                std::to_string(reader.size()) + " bytes)");
    const std::span<const uint8_t> stored = reader.readBytes(static_cast<std::size_t>(padded));
    state.entryName.assign(stored.begin(), stored.end());
    // This drops the padding and any zero bytes embedded in the name.
    std::erase(state.entryName, '\0');
    // The window then starts after the padded name. A 5-byte name moves it 12 bytes: 4 for the
    // length and 8 for the padded name.
    advanceWindow(state, static_cast<int32_t>(4 + padded));
}

int32_t readFieldAt(std::span<const uint8_t> image, const EntryClassification& state,
                    std::size_t relative, const char* what) {
    ObjectWindow window(image, state);
    // relative + 4 covers the whole 32-bit field, and the seek happens only after this check.
    if (!window.reader().canRead(relative + 4))
        damaged(std::string("the ") + what + " at +" + std::to_string(relative) +
                " lies past the end of the object");
    window.reader().seek(relative);
    return window.reader().readI32LE();
}

// A length-prefixed block (text of a text asset or shader): the window becomes the block.
void narrowToLengthPrefixed(std::span<const uint8_t> image, EntryClassification& state,
                            const char* what) {
    const int32_t length = readFieldAt(image, state, 0, what);
    // The block must fit in what follows its 4-byte length, and a length of 0 leaves an empty
    // window.
    if (length < 0 || length > state.entrySize - 4)
        damaged(std::string("the ") + what + " " + std::to_string(length) +
                " does not fit the object's remaining " + std::to_string(state.entrySize - 4) +
                " bytes");
    state.entryOffset += 4;
    state.entrySize = length;
}

// Up to four bytes after the text length, as stored; bytes the object lacks count as zero.
void classifyText(std::span<const uint8_t> image, EntryClassification& state) {
    // Validate the length before anything of the text is taken over.
    const int32_t length = readFieldAt(image, state, 0, "text length");
    if (length < 0 || length > state.entrySize - 4)
        damaged("the text length " + std::to_string(length) +
                " does not fit the object's remaining " + std::to_string(state.entrySize - 4) +
                " bytes");
    // The text follows its 4-byte length inside the object's window.
    state.textMagic = textMagicAt(windowOf(image, state), 4);
    state.entryExt = textExtension(state.textMagic);
    state.entryOffset += 4;
    state.entrySize = length;
}

std::string_view audioExtension(std::string_view typeName) {
    static constexpr std::pair<std::string_view, std::string_view> byType[] = {
        {"WAV", ".wav"},       {"XM", ".xm"},    {"XMA", ".xma"},     {"S3M", ".s3m"},
        {"OGGVORBIS", ".ogg"}, {"MPEG", ".mp3"}, {"MOD", ".mod"},     {"IT", ".it"},
        {"AIFF", ".aif"},      {"ACC", ".acc"},  {"GCADPCM", ".adp"}, {"AUDIOQUEUE", ".caf"}};
    for (const auto& [type, ext] : byType)
        if (type == typeName)
            return ext;
    return {};
}

std::string_view soundExtension(std::span<const uint8_t> sound) {
    auto startsWith = [&](std::string_view magic) {
        // Only the first three bytes are compared, so any text starting "RIF" counts as WAV.
        return sound.size() >= 3 && std::memcmp(sound.data(), magic.data(), 3) == 0;
    };
    if (startsWith("RIF"))
        return ".wav";
    if (startsWith("Ogg"))
        return ".ogg";
    if (startsWith("ID3"))
        return ".mp3";
    // A leading 0xFF byte, the first byte of an MPEG frame sync, is also taken as MP3.
    if (!sound.empty() && sound[0] == 0xFF)
        return ".mp3";
    return {};
}

// A clip of Unity 5 on: the whole object (from its name) read through the Unity 5 layout. The
// cells of these files hold 32-bit numbers, so a range beyond them is damage.
void classifyUnity5Audio(std::span<const uint8_t> object, EntryClassification& state) {
    ObjectContext context;
    context.unityVersion = state.unityVersion;
    AudioClipInfo clip;
    try {
        // The clip is parsed from the object's start, name included, not from the window after the
        // name.
        clip = readAudioClip(object, context);
    } catch (const DamagedFileError& error) {
        damaged(std::string("the AudioClip of Unity 5 cannot be read: ") + error.what());
    }
    constexpr uint64_t largestCell = std::numeric_limits<int32_t>::max();
    // A range beyond INT32_MAX is refused here rather than shown by its low 32 bits, as cellNumber
    // would show it.
    if (clip.resource.offset > largestCell || clip.resource.size > largestCell)
        damaged("the sound bank at offset " + std::to_string(clip.resource.offset) + " with size " +
                std::to_string(clip.resource.size) + " of " + clip.resource.path +
                " lies beyond the 2 GB the list's cells address");
    showStreamedAudio(state, clip);
}

void classifyAudio(std::span<const uint8_t> image, std::span<const uint8_t> object,
                   EntryClassification& state) {
    // Exactly 24 bytes after the name always means the Unity 4 reference into the .resS file, even
    // in a Unity 5 file. Any other size in Unity 5 or later goes through the Unity 5 layout.
    if (state.entrySize != 24 && state.unityVersion.atLeast(5)) {
        classifyUnity5Audio(object, state);
        return;
    }
    if (state.entrySize == 24) {
        // In the reference layout, the type code sits at +4, the size at +16 and the offset at
        // +20. Afterwards the window addresses the .resS file, not the image.
        const int32_t typeCode = readFieldAt(image, state, 4, "audio type");
        const int32_t size = readFieldAt(image, state, 16, "resS data size");
        const int32_t offset = readFieldAt(image, state, 20, "resS data offset");
        state.entryInResS = true;
        state.entryInfo = audioTypeName(typeCode);
        state.entryExt = audioExtension(state.entryInfo);
        // Type name and extension are set before this check, so a throw leaves them in state.
        if (size < 0 || offset < 0)
            damaged("the .resS data window at offset " + std::to_string(offset) + " with size " +
                    std::to_string(size) + " is negative");
        state.entrySize = size;
        state.entryOffset = offset;
        return;
    }
    // In the in-file layout, the sound size sits at +16 and the sound bytes start at +20. The
    // extension comes from the first sound bytes.
    const int32_t size = readFieldAt(image, state, 16, "sound data size");
    if (size < 0 || size > state.entrySize - 20)
        damaged("the sound data size " + std::to_string(size) +
                " does not fit the object's remaining " + std::to_string(state.entrySize - 20) +
                " bytes");
    state.entryOffset += 20;
    state.entrySize = size;
    state.entryExt = soundExtension(
        image.subspan(static_cast<std::size_t>(state.entryOffset), static_cast<std::size_t>(size)));
}

void skipMovieHeader(EntryClassification& state) {
    // Sixteen bytes after the name come before the movie data, so a shorter remainder is damage.
    if (state.entrySize < 16)
        damaged("the movie texture has " + std::to_string(state.entrySize) +
                " bytes after its name, fewer than the 16 skipped before the movie");
    advanceWindow(state, 16);
}

} // namespace

uint32_t textMagicAt(std::span<const uint8_t> bytes, uint64_t start) {
    // The buffer is zero-filled, so bytes past the end count as zero and a start past the end
    // gives 0.
    std::array<uint8_t, 4> first{};
    for (std::size_t i = 0; i < 4 && start + i < bytes.size(); ++i)
        first[i] = bytes[static_cast<std::size_t>(start) + i];
    // For example, bytes 01 02 03 04 give 0x04030201.
    return uint32_t(first[0]) | uint32_t(first[1]) << 8 | uint32_t(first[2]) << 16 |
           uint32_t(first[3]) << 24;
}

std::string_view textExtension(uint32_t magic) {
    switch (magic) {
    case 0x6D783F3C:
        return ".xml";
    case 0x474E5089:
        return ".png";
    case 0x454D4147:
        return ".lang";
    case 0x22444922:
        return ".lang";
    case 0x6F666E69:
        return ".fnt";
    case 0x2B202F2F:
        return ".credits";
    case 0x6E6F633C:
        return ".conversation";
    case 0x6865623C:
        return ".behaviortree";
    default:
        return ".txt";
    }
}

void distTYPE(std::span<const uint8_t> image, int32_t classId, EntryClassification& state) {
    // The default case covers gameObject, MonoBehaviour and every class not listed; it leaves the
    // whole window and no name. Mesh, cubemap, MonoScript and EditorSettings get a name but keep
    // an empty extension.
    switch (classId) {
    case ClassId::material:
        getname(image, state);
        state.entryExt = ".mat";
        return;
    case ClassId::texture2D:
        getname(image, state);
        state.entryExt = ".tex";
        // The format offset is relative to the window after the name.
        state.textureFormat = readFieldAt(image, state, textureFormatAt, "texture format");
        return;
    case ClassId::mesh:
    case ClassId::cubemap:
    case ClassId::monoScript:
    case ClassId::editorSettings:
        getname(image, state);
        return;
    case ClassId::shader:
        getname(image, state);
        state.entryExt = ".shader";
        narrowToLengthPrefixed(image, state, "shader text length");
        return;
    case ClassId::textAsset:
        getname(image, state);
        classifyText(image, state);
        return;
    case ClassId::animationClip:
        getname(image, state);
        state.entryExt = ".ani";
        return;
    case ClassId::audioClip: {
        // The object span is taken before getname moves the window, because the Unity 5 reader
        // needs the whole object from its name on.
        const std::span<const uint8_t> object = windowOf(image, state);
        getname(image, state);
        classifyAudio(image, object, state);
        return;
    }
    case ClassId::font:
        getname(image, state);
        state.entryExt = ".font_raw";
        return;
    case ClassId::movieTexture:
        getname(image, state);
        state.entryExt = ".ogm";
        // The 16 bytes are counted from the end of the name.
        skipMovieHeader(state);
        return;
    default:
        return;
    }
}

EntryClassification entryWindowOf(const TableEntry& entry) {
    EntryClassification state;
    // Name, extension and the other fields start empty; distTYPE fills them.
    state.entryOffset = entry.entryOffset;
    state.entrySize = entry.entrySize;
    state.unityVersion = entry.unityVersion;
    return state;
}

// The full 64-bit range stays in streamed, while the offset and size cells keep only its low 32
// bits.
void showInCompanion(EntryClassification& state, const StreamedRange& range) {
    state.streamed = range;
    state.entryInResS = true;
    state.companion = companionName(range.path);
    state.entryOffset = cellNumber(range.offset);
    state.entrySize = cellNumber(range.size);
}

void showStreamedAudio(EntryClassification& state, const AudioClipInfo& clip) {
    if (!clip.resource.inCompanion())
        return;
    showInCompanion(state, clip.resource);
    state.entryInfo = audioCompressionName(clip.compressionFormat);
    state.entryExt = ".fsb";
}

std::optional<StreamedRange> tableStreamedRange(std::span<const uint8_t> image,
                                                int32_t entryIndex) {
    return tableStreamedRange(image, locateTable(image), entryIndex);
}

std::optional<StreamedRange> tableStreamedRange(std::span<const uint8_t> image,
                                                const TableLocation& table, int32_t entryIndex) {
    // Entries are numbered from 1, so 0 or an index past readableCount gives none without
    // decoding.
    if (entryIndex < 1 || entryIndex > table.readableCount)
        return std::nullopt;
    const TableEntry entry = decodeEntry(image, table, entryIndex);
    // A window outside the image gives none instead of a throw, so distTYPE only ever sees windows
    // inside the image.
    if (!objectWindowProblem(entry, image.size()).empty())
        return std::nullopt;
    EntryClassification state = entryWindowOf(entry);
    distTYPE(image, entry.entryClassId, state);
    // The Unity 4 .resS reference never sets streamed, so it ends here as well.
    if (!state.streamed.inCompanion())
        return std::nullopt;
    return state.streamed;
}

std::string_view audioCompressionName(int32_t code) {
    static constexpr std::array<std::string_view, 10> names = {
        "PCM", "VORBIS", "ADPCM", "MP3", "PSMVAG", "HEVAG", "XMA", "AAC", "GCADPCM", "ATRAC9"};
    // Any code outside 0..9, negative codes included, gives an empty name.
    return code >= 0 && code < static_cast<int32_t>(names.size())
               ? names[static_cast<std::size_t>(code)]
               : std::string_view{};
}

std::string companionName(std::string_view path) {
    // Both slash kinds split the path, so "archive:/CAB-x/CAB-x.resS" leaves "CAB-x.resS".
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    // The result is the text after the last dot: "a.b.resource" gives "resource", a name without a
    // dot comes back whole, and a trailing dot gives an empty string.
    return std::string(dot == std::string_view::npos ? file : file.substr(dot + 1));
}

} // namespace tarnwick
