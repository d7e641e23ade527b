#pragma once

#include "assets/AssetsTable.h"
#include "assets/ContainerListing.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// An assets file or container opened as the window opens it: the image, the located parts, the
// table standing for the file and the texts the File Info box shows. Damage is reported on `err`
// as the window logs it.
struct OpenedAssets {
    std::string path;
    std::vector<uint8_t> image;
    ListedImage listing;
    TableLocation table;        // the first part's; not serialized when there is none
    std::string versionCaption; // "Version: ..." as Label4 shows it
    std::string assetsBaseName;
    bool damaged = false;
};

// Throws FileIoError for a file that cannot be read. A container unpacks to at most `unpackLimit`
// bytes.
OpenedAssets openAssets(FileSystem& disk, const std::string& path, std::ostream& err,
                        uint64_t unpackLimit);

// Builds the row of every entry in order, as the open command fills the list, and hands each to
// `each`; an entry the classifier cannot read is reported ("N->ERROR" and why) and marks damage.
void forEachRow(OpenedAssets& opened, std::ostream& err,
                const std::function<void(const RowCells&)>& each);

// The same, naming with each row the inner file it comes from (empty for a plain file).
void forEachListedRow(OpenedAssets& opened, std::ostream& err,
                      const std::function<void(const RowCells&, std::string_view)>& each);

// Every row, row i - 1 being entry i.
std::vector<RowCells> allRows(OpenedAssets& opened, std::ostream& err);

// The folder of the running program: the window's appFolder, the default output folder.
std::filesystem::path programFolder();

// The row of entry `entry`; CellTextError when the list has no such entry.
const RowCells& rowOfEntry(const std::vector<RowCells>& rows, int32_t entry);

} // namespace tarnwick::cli
