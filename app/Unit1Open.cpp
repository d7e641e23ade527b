// "Open Assets-file": loads the file, shows its header values and fills the object list.
#include "Unit1.h"

#include "QtPaths.h"

#include "assets/AssetsErrors.h"
#include "assets/AssetsTable.h"
#include "assets/ContainerListing.h"
#include "assets/ForEachObjectRow.h"
#include "assets/MissingCompanions.h"
#include "assets/containers/UnpackLimit.h"
#include "import/ListedContainerSave.h"
#include "import/SaveJournal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

// Entries between two steps of the progress bar, which are also the moments the window may handle
// its pending events.
constexpr int32_t progressStep = 10;
// The window handles its events at such a step once this many milliseconds have passed since it
// last did: often enough to repaint and take input smoothly, rarely enough to cost little.
constexpr qint64 eventInterval = 15;
// Entries that failed whose lines go to the log; the others are counted there and listed in full
// in the problems box, so that a file of junk entries does not bury the log in lines.
constexpr int loggedEntryFailures = 10;

// First every kind of file the open reads: serialized files (with or without an extension, such
// as level0 or globalgamemanagers), bundles, WebGL data and old web-player files.
const QStringList openFilters = {
    "Unity files (*.assets *.sharedAssets level* mainData globalgamemanagers CAB-* *.bundle "
    "*.unity3d *.assetbundle *.ab *.data *.data.gz *.data.br *.unityweb)",
    "*.assets",
    "*.bundle",
    "*.unity3d",
    "*.data",
    "*.unityweb",
    "*.*"};

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The list stays suspended from the clearing to the last row, and starts from the columns' first
// widths; the preview of the file before is cleared. A failure is shown once the list shows what
// could be read, unless the window is closing.
void TForm1::Button1Click() {
    if (commandRunning_)
        return;
    const std::optional<QString> chosen =
        dialogs.openFile(this, "Select assets-file", openFilters, dialogFolder);
    if (!chosen)
        return;
    dialogFolder = QFileInfo(*chosen).absolutePath();
    const QString fileName = QDir::toNativeSeparators(*chosen);
    SG->setEnabled(true);
    setLabel(Label1, "Opened File: " + fileName);
    Button2->setEnabled(true);
    Button3->setEnabled(false);

    const CommandHold hold(*this);
    clearPreview();
    OpenReport report;
    {
        const GridUpdate suspended(*SG);
        ClearTable();
        SG->resetColWidths();
        std::array<std::string_view, tarnwick::columnHeaders.size()> headers;
        std::copy(tarnwick::columnHeaders.begin(), tarnwick::columnHeaders.end(), headers.begin());
        SG->setRowCells(0, headers);
        report.text = loadAssetsFile(fileName);
        if (report.text.isEmpty())
            report = listAssetsFile(fileName);
        SG->growToContents();
    }
    SG->setRow(SG->fixedRows());
    if (!report.text.isEmpty() && !closeRequested_)
        dialogs.problems(this, report.text, report.details);
}

// Rows beyond the new count are dropped with their texts, so only the two rows that stay need
// emptying. The entry number of row 1 goes too, so that a file without entries leaves no stale
// number behind; the header row's texts are written anew by the open.
void TForm1::ClearTable() {
    SG->setRowCount(2);
    SG->clearColumns(1, tarnwick::columnCount - 1);
    SG->setCell(0, 1, "");
    SG->setFixedRows(1);
}

// The limit TARNWICK_UNPACK_LIMIT sets for the unpacked data of a container; an unreadable value
// is logged and the default taken.
uint64_t TForm1::unpackLimit() {
    try {
        return tarnwick::unpackLimitFromEnvironment();
    } catch (const std::exception& error) {
        addLogLine(error.what());
        return tarnwick::defaultUnpackLimit();
    }
}

// Header values, log lines and rows of the loaded file or of the serialized files inside the loaded
// container. Returns the report of damage, empty when there is none. A file that is neither a
// serialized file nor a container that could be opened is not kept: the labels stay without
// values.
TForm1::OpenReport TForm1::listAssetsFile(const QString& fileName) {
    const std::string logName = fileName.toStdString();
    listing = tarnwick::openListing(assetsStream, unpackLimit());
    if (!listing.opened) {
        const std::string reason = tarnwick::listingProblems(listing).front();
        forgetOpenedFile();
        addLogLine(tarnwick::problemLogLine(logName, reason));
        return {fileName + ": " + textOf(reason), {}};
    }
    const tarnwick::TableLocation table = tarnwick::leadingTable(listing);
    formatVersion = table.header.formatVersion;
    dataOffset = table.header.dataOffset;
    targetPlatform = table.header.targetPlatform;
    // A container's parts each have their own model; its rows reach them through the listing.
    assetsModel = listing.isContainer() ? nullptr : table.model;
    cbCompression->setVisible(tarnwick::hasChoosableCompression(listing));
    cbCompression->setCurrentIndex(
        static_cast<int>(tarnwick::saveCompressionIndex(tarnwick::ownSaveCompression(listing))));
    const std::array<std::string, 4> info = tarnwick::listingInfoTexts(listing);
    versionCaption = info[2];
    setLabel(Label2, textOf(info[0]));
    setLabel(Label3, textOf(info[1]));
    setLabel(Label4, textOf(info[2]));
    for (const std::string& line : tarnwick::listingLogLines(listing, logName))
        addLogLine(line);
    setLabel(Label5, textOf(info[3]));
    const std::vector<std::string> problems = tarnwick::listingProblems(listing);
    for (const std::string& line :
         tarnwick::openProblemLines(assetsStream, listing, assetsFileName, disk))
        addLogLine(line);

    const EntryFailures failures = fillList(logName);
    const bool damaged =
        !problems.empty() || failures.outsideFile > 0 || failures.count > loggedEntryFailures;
    if (!damaged)
        return {};
    return {problemReport(fileName, problems, failures), failures.lines.join('\n')};
}

// The whole file into assetsStream, once a save of it that a crash interrupted is finished. A file
// that cannot be read leaves no file opened; the result is the reason, empty on success.
QString TForm1::loadAssetsFile(const QString& fileName) {
    assetsStream.clear();
    assetsStream.shrink_to_fit();
    assetsModel.reset();
    extractedFiles.clear();
    try {
        tarnwick::finishInterruptedSave(disk, toPath(fileName));
        assetsStream = disk.readFile(toPath(fileName));
    } catch (const std::exception& error) {
        forgetOpenedFile();
        return QString::fromUtf8(error.what());
    }
    assetsFileName = toPath(fileName);
    editedCompanions = std::make_unique<tarnwick::DiskEditableCompanions>(disk, assetsFileName);
    assetsBaseName = tarnwick::assetsBaseNameOf(fileName.toStdString());
    return {};
}

void TForm1::forgetOpenedFile() {
    assetsStream.clear();
    assetsStream.shrink_to_fit();
    listing = {};
    formatVersion = 0;
    dataOffset = 0;
    versionCaption = "Version: ";
    targetPlatform = tarnwick::noTargetPlatform;
    assetsModel.reset();
    editedCompanions = std::make_unique<tarnwick::DiskEditableCompanions>(disk, assetsFileName);
    assetsBaseName.clear();
    assetsFileName.clear();
    cbCompression->hide();
    setLabel(Label2, "File Size:");
    setLabel(Label3, "BIAS:");
    setLabel(Label4, "Version: ");
    setLabel(Label5, "Files: ");
    PB->setValue(0);
}

// One row per readable entry, in entry order. An entry that fails is logged and leaves its row
// empty; the others are listed all the same. The first failures go to the log, every one to the
// result. The bar reads full once every entry is listed.
TForm1::EntryFailures TForm1::fillList(const std::string& logName) {
    const int32_t count = listing.rowCount;
    // An empty range would make the bar a busy indicator; it stays empty instead.
    PB->setRange(0, std::max(count - 1, 1));
    PB->setValue(0);
    QElapsedTimer sinceEvents; // not started: the first step handles events at once
    EntryFailures failures;
    const auto failed = [&](std::initializer_list<std::string> lines) {
        ++failures.count;
        for (const std::string& line : lines) {
            if (failures.count <= loggedEntryFailures)
                addLogLine(line);
            failures.lines << textOf(line);
        }
    };
    int32_t listed = 0;
    // Every row, listed or failed, makes its grid row and moves the bar; a close stops the fill.
    const auto stepDone = [&](int32_t i) {
        if (i % progressStep == 0 &&
            (!sinceEvents.isValid() || sinceEvents.elapsed() >= eventInterval)) {
            PB->setValue(std::min(i, PB->maximum()));
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
        return !closeRequested_;
    };
    if (!closeRequested_)
        tarnwick::forEachObjectRow(
            assetsStream, listing, assetsBaseName,
            [&](int32_t i, const tarnwick::ObjectRow& row) {
                listed = i;
                SG->setRowCount(i + 1);
                if (!row.objectInFile)
                    ++failures.outsideFile;
                writeEntryRow(i, row.cells);
                if (!row.problem.empty())
                    failed({tarnwick::entryErrorLogLine(i),
                            tarnwick::problemLogLine(logName, row.problem)});
                return stepDone(i);
            },
            [&](int32_t i, const std::exception& error) {
                listed = i;
                SG->setRowCount(i + 1);
                failed({"ERROR!", tarnwick::problemLogLine(logName, error.what())});
                return stepDone(i);
            });
    if (failures.count > loggedEntryFailures)
        addLogLine(tarnwick::problemLogLine(
            logName, QString("%1 more entries could not be read; the problems box lists them all")
                         .arg(failures.count - loggedEntryFailures)
                         .toStdString()));
    PB->setValue(closeRequested_ ? std::min(listed, PB->maximum()) : PB->maximum());
    return failures;
}

void TForm1::writeEntryRow(int32_t entryIndex, const tarnwick::RowCells& cells) {
    std::array<std::string_view, tarnwick::colMagic + 1> texts;
    for (int column = 0; column <= tarnwick::colMagic; ++column)
        texts[static_cast<std::size_t>(column)] = cells.cell(column);
    SG->setRowCells(entryIndex, texts);
}

// Damage of the header, the object table or the objects' places, or a layout that is not supported,
// is shown once after the fill, as are more failed entries than the log shows. Fewer objects that
// the classifier cannot read are only logged.
QString TForm1::problemReport(const QString& fileName, const std::vector<std::string>& problems,
                              const EntryFailures& failures) {
    QString text = QString("Problems in the file %1:\n").arg(fileName);
    for (const std::string& problem : problems)
        text += "\n- " + textOf(problem);
    if (failures.outsideFile > 0)
        text += QString("\n- the data of %1 of its objects lies outside the file.")
                    .arg(failures.outsideFile);
    if (failures.count > 0)
        text += QString("\n- %1 of its objects could not be read whole; %2.")
                    .arg(failures.count)
                    .arg(failures.count > loggedEntryFailures ? "the details list them all"
                                                              : "the log names them");
    text += "\n\nThe entries that could be read are listed.";
    return text;
}
