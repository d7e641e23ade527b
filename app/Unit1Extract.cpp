// Extraction and the file list: "Extract All", "Extract This File(s)", "Extract This File from
// resS-file", the stand-alone "TEX to DDS" and "Save FileList in *.filelist.txt". The core does
// the work; these handlers read the cells and the check boxes and show what came of it.
#include "Unit1.h"

#include "QtPaths.h"

#include "assets/BundleCompanions.h"
#include "export/FileList.h"
#include "export/ListedExtraction.h"
#include "export/TextureFiles.h"
#include "import/DdsRows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace {

// Between two objects the window handles its events once this many milliseconds have passed since
// it last did: often enough to repaint and take input smoothly, rarely enough that a repaint of the
// log per object does not cost more than writing the object.
constexpr qint64 eventInterval = 15;

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

tarnwick::RowTexts rowTextsAt(const StringGrid& grid, int row) {
    return {grid.cell(tarnwick::colFilename, row), grid.cell(tarnwick::colOffset, row),
            grid.cell(tarnwick::colSize, row), grid.cell(tarnwick::colType, row),
            grid.cell(tarnwick::colNumber, row)};
}

// Log lines go to the log; a message (an unsupported texture format) is a message box.
tarnwick::ExtractionSink extractionSink(TForm1& form) {
    return {[&form](const std::string& line) { form.addLogLine(line); },
            [&form](const std::string& text) { form.dialogs.message(&form, textOf(text)); }};
}

tarnwick::ExtractionContext extractionContext(TForm1& form, tarnwick::OutputFolder folder,
                                              tarnwick::CompanionSource& companions,
                                              tarnwick::ExtractionGaps* gaps = nullptr) {
    return {form.assetsStream,
            form.versionCaption,
            {form.CheckBox1->isChecked(), form.CheckBox2->isChecked(), form.chk3->isChecked()},
            {std::move(folder), form.disk, extractionSink(form), &form.extractedFiles, gaps},
            tarnwick::argb4444OrderFor(form.targetPlatform),
            form.assetsModel.get(),
            &companions};
}

} // namespace

void TForm1::connectExportAndImportCommands() {
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ExtractThisFile1, &QAction::triggered, this, &TForm1::ExtractThisFile1Click);
    connect(ExtractThisFileResS1, &QAction::triggered, this, &TForm1::ExtractThisFileResS1Click);
    connect(PDJXPButton1, &QPushButton::clicked, this, &TForm1::PDJXPButton1Click);
    connect(SaveFileListinfilelisttxt1, &QAction::triggered, this,
            &TForm1::SaveFileListinfilelisttxt1Click);
    connect(ImportThisFile1, &QAction::triggered, this, &TForm1::ImportThisFile1Click);
    connect(ImportThisFilefromLANG1, &QAction::triggered, this,
            &TForm1::ImportThisFilefromLANG1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
}

tarnwick::OutputFolder TForm1::outputFolder() const {
    return {appFolder, assetsBaseName};
}

// The preview is switched off first, so that it does not convert textures while the list is
// written out. The rows of the opened file's entries are extracted (a list without entries shows
// one empty row, which is none of them); the closing message counts what could not be done.
void TForm1::Button2Click() {
    if (commandRunning_)
        return;
    pdjxpchckbx1->setChecked(false);
    const int end = std::min(SG->rowCount(), SG->fixedRows() + listing.rowCount);
    std::vector<tarnwick::RowTexts> rows;
    rows.reserve(static_cast<std::size_t>(std::max(end - SG->fixedRows(), 0)));
    for (int row = SG->fixedRows(); row < end; ++row)
        rows.push_back(rowTextsAt(*SG, row));
    tarnwick::ExtractionGaps gaps;
    if (extractOneByOne(rows, &tarnwick::extractAll, gaps))
        dialogs.message(this, textOf(tarnwick::extractionDoneMessage(gaps)));
}

void TForm1::ExtractThisFile1Click() {
    if (commandRunning_)
        return;
    const GridRange selected = SG->selection();
    std::vector<tarnwick::RowTexts> rows;
    for (const int32_t row : tarnwick::chosenRows(selected.top, selected.bottom, SG->row()))
        rows.push_back(rowTextsAt(*SG, row));
    tarnwick::ExtractionGaps gaps;
    if (extractOneByOne(rows, &tarnwick::extractRows, gaps))
        dialogs.message(this, textOf(tarnwick::extractionDoneMessage(gaps)));
}

// Extracts the rows one at a time and lets the window handle its events between them (after the
// first, then at most every eventInterval), with the other commands held off meanwhile. A close of
// the window stops the loop between two objects, so every file written is whole; the close then
// happens. The first error ends the command in the error box. True when every row was extracted
// and the closing message is due; `gaps` counts what could not be done.
bool TForm1::extractOneByOne(const std::vector<tarnwick::RowTexts>& rows, RowsExtraction extract,
                             tarnwick::ExtractionGaps& gaps) {
    std::optional<FailureMessage> failure;
    {
        const CommandHold hold(*this);
        tarnwick::DiskCompanions diskCompanions(disk, assetsFileName);
        tarnwick::BundleCompanions bundleNodes(assetsStream, listing);
        tarnwick::CompanionSource& companions = companionsOf(diskCompanions, bundleNodes);
        const tarnwick::ExtractionContext context =
            extractionContext(*this, outputFolder(), companions, &gaps);
        QElapsedTimer sinceEvents; // not started: the first object handles events at once
        try {
            for (const tarnwick::RowTexts& row : rows) {
                if (closeRequested_)
                    break;
                const tarnwick::RowExtraction each =
                    tarnwick::rowExtraction(context, listing, row, &companions);
                extract(each.context, std::span(&each.row, 1));
                if (!sinceEvents.isValid() || sinceEvents.elapsed() >= eventInterval) {
                    QCoreApplication::processEvents();
                    sinceEvents.start();
                }
            }
        } catch (const std::exception& error) {
            failure = failureMessageOf(error);
        }
    }
    if (closeRequested_)
        return false;
    if (failure)
        showFailure(*failure);
    return !failure;
}

// A container's row reads its streamed bytes from the container's own nodes; a plain file's row
// from the companion file beside it, through its model when it has one.
std::string TForm1::extractStreamedBytes(const tarnwick::RowTexts& row) {
    tarnwick::DiskCompanions diskCompanions(disk, assetsFileName);
    tarnwick::BundleCompanions bundleNodes(assetsStream, listing);
    tarnwick::CompanionSource& companions = companionsOf(diskCompanions, bundleNodes);
    return tarnwick::extractCompanionRow(extractionContext(*this, outputFolder(), companions),
                                         listing, row, companions, assetsFileName);
}

// Streamed bytes come from a container's own nodes, or from the files beside a plain file, as the
// imports have changed them.
tarnwick::CompanionSource& TForm1::companionsOf(tarnwick::DiskCompanions& beside,
                                                tarnwick::BundleCompanions& nodes) const {
    if (listing.isContainer())
        return nodes;
    return plainFileCompanions(beside);
}

tarnwick::CompanionSource& TForm1::plainFileCompanions(tarnwick::DiskCompanions& beside) const {
    if (editedCompanions->anyChanged())
        return *editedCompanions;
    return beside;
}

// The written path, numbered when the plain one was taken, becomes the row's FILENAME, so later
// commands on the row use the file just written.
void TForm1::ExtractThisFileResS1Click() {
    if (commandRunning_)
        return;
    const int row = SG->row();
    try {
        const std::string written = extractStreamedBytes(rowTextsAt(*SG, row));
        SG->setCell(tarnwick::colFilename, row, written);
    } catch (const std::exception& error) {
        showFailure(error);
        return;
    }
    dialogs.message(this, textOf(tarnwick::doneMessage));
}

// With "TEX to DDS test version" checked the version label shows the version whose layout a loose
// .tex file is read in, and keeps showing it; the opened file's own conversions keep its version.
void TForm1::PDJXPButton1Click() {
    if (commandRunning_)
        return;
    const std::optional<QString> chosen =
        dialogs.openFile(this, QString(), {"*.tex"}, dialogFolder);
    if (!chosen)
        return;
    dialogFolder = QFileInfo(*chosen).absolutePath();
    const bool testVersion = CheckBox2->isChecked();
    if (testVersion)
        setLabel(Label4, textOf(tarnwick::standaloneVersionCaption));
    try {
        if (!tarnwick::convertTexFile(disk, toPath(*chosen), testVersion))
            dialogs.message(this, textOf(tarnwick::unsupportedTypeMessage));
    } catch (const std::exception& error) {
        showFailure(error);
        return;
    }
    dialogs.message(this, textOf(tarnwick::doneMessage));
}

// The list goes beside the opened assets file; the log says where.
void TForm1::SaveFileListinfilelisttxt1Click() {
    if (commandRunning_)
        return;
    if (assetsFileName.empty()) {
        dialogs.error(this, "No assets file is opened, so there is no file list to save.");
        return;
    }
    std::vector<std::string> filenames;
    for (int row = SG->fixedRows(); row < SG->rowCount(); ++row)
        filenames.push_back(SG->cell(tarnwick::colFilename, row));
    try {
        addLogLine(tarnwick::saveFileList(disk, assetsFileName, filenames));
    } catch (const std::exception& error) {
        showFailure(error);
    }
}
