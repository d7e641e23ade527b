#pragma once

#include "assets/Companions.h"
#include "assets/ExtractedFiles.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/OutputPaths.h"
#include "assets/RowFields.h"
#include "assets/SerializedFile.h"
#include "assets/textures/TextureFormats.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// The window's check boxes that steer extraction; the defaults are the window's start-up state.
struct ExtractionOptions {
    bool convertTexToDds = true;     // CheckBox1 "Convert TEX to DDS"
    bool texToDdsTestVersion = true; // CheckBox2 "TEX to DDS test version": current converter
    bool fontFix = true;             // chk3 "Font-fix"
};

// Where the texts of an extraction go, in the order they arise. The window appends log lines to
// its log and lets pending messages run once per object; messages are message boxes. A failure
// is an object that could not be written or converted whole while the extraction goes on (its
// companion cannot be read): "Cannot extract ..." / "Cannot convert ..."; without a `failure`
// handler it is a log line.
struct ExtractionSink {
    std::function<void(const std::string&)> log;
    std::function<void(const std::string&)> message;
    std::function<void(const std::string&)> failure = {};

    void fail(const std::string& line) const { failure ? failure(line) : log(line); }
};

// What an extraction could not do, counted for the message that ends it.
struct ExtractionGaps {
    int skipped = 0;      // rows without a FILENAME, which "Extract All" passes over
    int notExtracted = 0; // objects whose data could not be read (a companion that is missing)
    int notConverted = 0; // objects written without their DDS/PVR or font file
    bool any() const { return skipped + notExtracted + notConverted > 0; }
};

// "DONE!" after an extraction without gaps; otherwise the counts of what it could not do.
std::string extractionDoneMessage(const ExtractionGaps& gaps);

// The disk side of an extraction: the output folder, the file system and the sink, where the
// path written for each row is recorded for the imports (none: not recorded), and where what it
// could not do is counted (none: not counted).
struct ExtractionTarget {
    OutputFolder folder;
    FileSystem& fileSystem;
    ExtractionSink sink;
    ExtractedFiles* extracted = nullptr;
    ExtractionGaps* gaps = nullptr;
};

struct ExtractionContext {
    std::span<const uint8_t> image;  // the whole assets file
    std::string_view versionCaption; // the opened file's version caption, "Version: 4.6.1f1"
    ExtractionOptions options;
    ExtractionTarget target;
    // How the file's ARGB4444 textures store their channels (from its platform field).
    Argb4444Order argb4444 = Argb4444Order::Argb;
    // The opened file's model when its rows were listed through it (TableLocation::model), and
    // where its streamed bytes come from. With both, a row is extracted from the typed values of
    // its entry (the number cell), not from its OFFSET and SIZE cells.
    const SerializedFile* model = nullptr;
    CompanionSource* companions = nullptr;
};

// The cells of one list row that extraction reads.
struct RowTexts {
    std::string filename;
    std::string offset;
    std::string size;
    std::string type;
    std::string number = {}; // the entry number, under which the written path is recorded
};

RowTexts rowTextsOf(const RowCells& cells);

// The fields of the row the texts come from (INFO and MAGIC left empty).
RowFields rowFieldsOf(const RowTexts& row);

struct ObjectToExtract {
    std::string relativePath; // FILENAME cell
    int32_t offset = 0;
    int32_t size = 0;
    int32_t classId = 0;
    std::string number = {}; // number cell
};

// "Extract:   TYPE=28 OFFSET=00001000 SIZE=43800 ->level1/Logo.tex"
std::string extractLogLine(std::string_view type, int32_t offset, std::string_view size,
                           std::string_view relativePath);

// Extracts one object (the window's `log`): checks the path and the data window before writing
// anything, creates the folders, picks a free name by the duplicate rule, writes the SIZE bytes
// from OFFSET, logs the line, records the path written for the row, then hands a Texture2D or
// Font to its converter as the options say. Returns the relative path written. Errors are
// exceptions whose message names the object.
// A row of a file read through its model writes what modelObjectFiles gives instead: the object's
// file, then its DDS/PVR (when "Convert TEX to DDS" is checked) or its font file (with
// "Font-fix"). A companion that cannot be read is a failure of the sink ("Cannot extract 'PATH':
// ...") and the extraction goes on; the result is then empty when nothing was written.
std::string extractObject(const ExtractionContext& context, const ObjectToExtract& object);

// "Extract All": every row in list order, skipping rows with an empty FILENAME. The first error
// ends the command (files written before it stay); on return the caller shows "DONE!".
void extractAll(const ExtractionContext& context, std::span<const RowTexts> rows);

// "Extract This File(s)": the given rows (the current row, or the selected range top to bottom),
// none skipped.
void extractRows(const ExtractionContext& context, std::span<const RowTexts> rows);

// "Extract This File from resS-file": copies the row's data out of assetsFilePath + ".resS" to
// the row's path, numbered by the duplicate rule, and logs it. Returns the relative path written,
// which the window puts into the row's FILENAME cell. No conversion is applied.
std::string extractFromResS(const ExtractionTarget& target, const RowTexts& row,
                            const std::filesystem::path& assetsFilePath);

// The same for a row of a file read through its model: the range its entry streams from its
// companion (a Texture2D's pixels, an AudioClip's sound bank), read through the context's
// companions; and for a row of a table-read file whose OFFSET names the companion its entry
// streams from (a Unity 5 clip's sound bank). DamagedFileError when the entry streams nothing.
std::string extractStreamedRow(const ExtractionContext& context, const RowTexts& row);

// The message shown when a command has completed.
inline constexpr std::string_view doneMessage = "DONE!";

} // namespace tarnwick
