// Import and saving: "Import This File(s) from DDS", "Import This File from original-format" and
// "Save as Assets-file". The core changes the image in memory and writes it; these handlers read
// the cells and the check boxes, show the outcome and enable saving.
#include "Unit1.h"

#include "QtPaths.h"

#include "import/ContainerParts.h"
#include "import/ImportFiles.h"
#include "import/ListedImport.h"
#include "import/Save.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <optional>

namespace {

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The number and FILENAME cells of the list's rows below the header.
class GridFilenames : public tarnwick::ListedFilenames {
  public:
    explicit GridFilenames(const StringGrid& grid) : grid_(grid) {}
    std::size_t rowCount() const override {
        return static_cast<std::size_t>(grid_.rowCount() - grid_.fixedRows());
    }
    std::string number(std::size_t row) const override {
        return grid_.cell(tarnwick::colNumber, gridRow(row));
    }
    std::string filename(std::size_t row) const override {
        return grid_.cell(tarnwick::colFilename, gridRow(row));
    }

  private:
    int gridRow(std::size_t row) const { return grid_.fixedRows() + static_cast<int>(row); }
    const StringGrid& grid_;
};

} // namespace

tarnwick::RowCells TForm1::rowCells(int row) const {
    tarnwick::RowCells cells;
    for (int column = tarnwick::colNumber; column <= tarnwick::colMagic; ++column)
        cells.append(SG->cell(column, row));
    return cells;
}

// Extraction and preview read the model the imports changed.
void TForm1::showEditedModel() {
    if (tarnwick::isModelFile(listing))
        assetsModel = listing.parts.front().table.model;
}

// Each row reads the files extraction last wrote for it. Each row's message box in row order, the
// reason of a failed row in the log, then "DONE!". A cell that is not a number stops the command
// before any row is imported.
void TForm1::ImportThisFile1Click() {
    if (commandRunning_)
        return;
    const GridRange selected = SG->selection();
    std::vector<tarnwick::RowCells> rows;
    for (const int32_t row : tarnwick::chosenRows(selected.top, selected.bottom, SG->row()))
        rows.push_back(rowCells(row));
    const GridFilenames listed(*SG);
    const tarnwick::DdsCommandReport report = tarnwick::importListedRowsFromDds(
        assetsStream, listing, *editedCompanions, rows, outputFolder(), versionCaption,
        {chk1->isChecked(), rb1->isChecked()}, disk, tarnwick::argb4444OrderFor(targetPlatform),
        {extractedFiles, listed, tarnwick::extractRowRemedy});
    showEditedModel();
    showMovedRows(report.movedRows);
    if (!report.showDone()) {
        dialogs.error(this, textOf(report.cellError));
        return;
    }
    for (const tarnwick::DdsRowReport& row : report.rows) {
        if (!row.detail.empty())
            addLogLine(row.detail);
        if (!row.message.empty())
            dialogs.message(this, textOf(row.message));
    }
    if (report.enableSave)
        Button3->setEnabled(true);
    dialogs.message(this, textOf(tarnwick::ddsImportDoneMessage));
}

// The row reads the file extraction last wrote for it. A failure is one log line and changes
// nothing. On success the row shows the object as the table now describes it (a rebuilt object
// has a new offset and size), so that extracting or importing the row again reaches the new data;
// its FILENAME stays. In a container the rows of the inner files the import moved show their new
// places under their own № and FILENAME.
void TForm1::ImportThisFilefromLANG1Click() {
    if (commandRunning_)
        return;
    const int row = SG->row();
    const GridFilenames listed(*SG);
    const tarnwick::RowImportOutcome outcome = tarnwick::importListedRowFromOriginalFormat(
        assetsStream, listing, *editedCompanions, rowCells(row), outputFolder(),
        {chk2->isChecked()}, disk, {extractedFiles, listed, tarnwick::extractRowRemedy});
    showEditedModel();
    if (!outcome.import.succeeded) {
        addLogLine(outcome.import.logLine);
        return;
    }
    if (!outcome.import.fileSizeText.empty())
        setLabel(Label2, textOf(outcome.import.fileSizeText));
    for (int column = tarnwick::colNumber; column <= tarnwick::colMagic; ++column)
        SG->setCell(column, row, outcome.import.refreshedRow->cell(column));
    showMovedRows(outcome.movedRows);
    Button3->setEnabled(true);
    dialogs.message(this, textOf(outcome.import.message));
}

// The list may be sorted, so each moved list row is found by its № cell.
void TForm1::showMovedRows(const std::vector<std::pair<int32_t, tarnwick::RowCells>>& moved) {
    if (moved.empty())
        return;
    std::map<std::string, const tarnwick::RowCells*> byNumber;
    for (const auto& [number, cells] : moved)
        byNumber[std::to_string(number)] = &cells;
    for (int row = SG->fixedRows(); row < SG->rowCount(); ++row) {
        const auto found = byNumber.find(SG->cell(tarnwick::colNumber, row));
        if (found == byNumber.end())
            continue;
        for (const int column : tarnwick::movedRowColumns)
            SG->setCell(column, row, found->second->cell(column));
    }
}

// An existing file is replaced only after the question is answered Yes; a link is followed to the
// file it points to. A failed or refused save leaves the file that was there and the image in
// memory as they were, so the image can be saved elsewhere. A container is saved in its own kind,
// under a name the dialog offers with the opened file's extension.
void TForm1::Button3Click() {
    if (commandRunning_)
        return;
    const bool container = listing.isContainer();
    const std::string filter = tarnwick::saveDialogFilterFor(listing, assetsFileName);
    const std::optional<QString> chosen = dialogs.saveFile(
        this, textOf(container ? tarnwick::saveContainerDialogTitle : tarnwick::saveDialogTitle),
        {textOf(filter)}, fromPath(assetsFileName.parent_path()));
    if (!chosen)
        return;
    dialogFolder = QFileInfo(*chosen).absolutePath();
    const std::filesystem::path target = toPath(*chosen);
    try {
        if (disk.exists(target) && !dialogs.askYesNo(this, textOf(tarnwick::saveQuestionCaption),
                                                     textOf(tarnwick::saveQuestionText), true))
            return;
        const auto choice = static_cast<std::size_t>(std::max(cbCompression->currentIndex(), 0));
        tarnwick::saveListedFile(disk, target, assetsStream, listing, *editedCompanions,
                                 assetsFileName,
                                 tarnwick::saveCompressionChoices[choice].compression);
    } catch (const std::exception& error) {
        showFailure(error);
        return;
    }
    dialogs.message(this, textOf(tarnwick::saveDoneMessage));
}
