// Import and saving: "Import This File(s) from DDS", "Import This File from original-format" and
// "Save as Assets-file". The core changes the image in memory and writes it; these handlers read
// the cells and the check boxes, show the outcome and enable saving.
#include "Unit1.h"

#include "QtPaths.h"

#include "import/DdsRows.h"
#include "import/ImportFiles.h"
#include "import/RawImport.h"
#include "import/Save.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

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

// Imports into a container or a file read through its type list are refused with a message: no
// save can write a container back, and the imports know only the older fixed object layouts.
bool TForm1::refuseImport() {
    const std::string_view refusal = tarnwick::importRefusal(listing);
    if (refusal.empty())
        return false;
    dialogs.error(this, textOf(refusal));
    return true;
}

// Each row reads the files extraction last wrote for it. Each row's message box in row order, the
// reason of a failed row in the log, then "DONE!". A cell that is not a number stops the command
// before any row is imported.
void TForm1::ImportThisFile1Click() {
    if (commandRunning_ || refuseImport())
        return;
    const GridRange selected = SG->selection();
    std::vector<tarnwick::RowCells> rows;
    for (const int32_t row : tarnwick::chosenRows(selected.top, selected.bottom, SG->row()))
        rows.push_back(rowCells(row));
    const GridFilenames listed(*SG);
    const tarnwick::DdsCommandReport report = tarnwick::importFromDdsRows(
        assetsStream, rows, outputFolder(), versionCaption, {chk1->isChecked(), rb1->isChecked()},
        disk, tarnwick::argb4444OrderFor(targetPlatform),
        {extractedFiles, listed, tarnwick::extractRowRemedy});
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
// its FILENAME stays.
void TForm1::ImportThisFilefromLANG1Click() {
    if (commandRunning_ || refuseImport())
        return;
    const int row = SG->row();
    const GridFilenames listed(*SG);
    const tarnwick::RawImportOutcome outcome = tarnwick::importFromOriginalFormat(
        assetsStream, rowCells(row), outputFolder(), {chk2->isChecked()}, disk,
        {extractedFiles, listed, tarnwick::extractRowRemedy});
    if (!outcome.succeeded) {
        addLogLine(outcome.logLine);
        return;
    }
    if (!outcome.fileSizeText.empty())
        setLabel(Label2, textOf(outcome.fileSizeText));
    for (int column = tarnwick::colNumber; column <= tarnwick::colMagic; ++column)
        SG->setCell(column, row, outcome.refreshedRow->cell(column));
    Button3->setEnabled(true);
    dialogs.message(this, textOf(outcome.message));
}

// An existing file is replaced only after the question is answered Yes; a link is followed to the
// file it points to. A failed or refused save leaves the file that was there and the image in
// memory as they were, so the image can be saved elsewhere.
void TForm1::Button3Click() {
    if (commandRunning_)
        return;
    const std::optional<QString> chosen = dialogs.saveFile(
        this, textOf(tarnwick::saveDialogTitle), {textOf(tarnwick::saveDialogFilterPattern)});
    if (!chosen)
        return;
    const std::filesystem::path target = toPath(*chosen);
    try {
        if (disk.exists(target) && !dialogs.askYesNo(this, textOf(tarnwick::saveQuestionCaption),
                                                     textOf(tarnwick::saveQuestionText), true))
            return;
        tarnwick::saveAssetsImage(disk, target, assetsStream);
    } catch (const std::exception& error) {
        showFailure(error);
        return;
    }
    dialogs.message(this, textOf(tarnwick::saveDoneMessage));
}
