// "Open Assets-file": loads the file, shows its header values and fills the object list.
#include "Unit1.h"

#include "QtPaths.h"

#include "assets/AssetsErrors.h"
#include "assets/AssetsTable.h"
#include "assets/ModelRows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The list stays suspended from the clearing to the last row; a failure is shown once the list
// shows what could be read.
void TForm1::Button1Click() {
    if (commandRunning_)
        return;
    const std::optional<QString> chosen =
        dialogs.openFile(this, "Select assets-file", {"*.assets", "*.*"});
    if (!chosen)
        return;
    const QString fileName = QDir::toNativeSeparators(*chosen);
    SG->setEnabled(true);
    setLabel(Label1, "Opened File: " + fileName);
    Button2->setEnabled(true);
    Button3->setEnabled(false);

    const CommandHold hold(*this);
    QString failure;
    {
        const GridUpdate suspended(*SG);
        ClearTable();
        std::array<std::string_view, tarnwick::columnHeaders.size()> headers;
        std::copy(tarnwick::columnHeaders.begin(), tarnwick::columnHeaders.end(), headers.begin());
        SG->setRowCells(0, headers);
        failure = loadAssetsFile(fileName);
        if (failure.isEmpty())
            failure = listAssetsFile(fileName);
    }
    SG->setRow(SG->fixedRows());
    if (!failure.isEmpty())
        dialogs.error(this, failure);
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

// Header values, log line and rows of the loaded file. Returns the report of damage to the header
// or the table, empty when there is none.
QString TForm1::listAssetsFile(const QString& fileName) {
    const std::string logName = fileName.toStdString();
    const tarnwick::TableLocation table = tarnwick::locateObjects(assetsStream);
    formatVersion = table.header.formatVersion;
    dataOffset = table.header.dataOffset;
    const std::array<std::string, 4> info = tarnwick::fileInfoTexts(table);
    setLabel(Label2, textOf(info[0]));
    setLabel(Label3, textOf(info[1]));
    setLabel(Label4, textOf(info[2]));
    addLogLine(tarnwick::openLogLine(logName, table.objectCount));
    setLabel(Label5, textOf(info[3]));
    for (const std::string& problem : table.problems)
        addLogLine(tarnwick::problemLogLine(logName, problem));

    const int failedEntries = fillList(table, logName);
    return table.problems.empty() ? QString()
                                  : problemReport(fileName, table.problems, failedEntries);
}

// The whole file into assetsStream. A file that cannot be read leaves no file opened; the result
// is the reason, empty on success.
QString TForm1::loadAssetsFile(const QString& fileName) {
    assetsStream.clear();
    assetsStream.shrink_to_fit();
    try {
        assetsStream = disk.readFile(toPath(fileName));
    } catch (const std::exception& error) {
        forgetOpenedFile();
        return QString::fromUtf8(error.what());
    }
    assetsFileName = toPath(fileName);
    assetsBaseName = tarnwick::assetsBaseNameOf(fileName.toStdString());
    return {};
}

void TForm1::forgetOpenedFile() {
    assetsStream.clear();
    assetsStream.shrink_to_fit();
    formatVersion = 0;
    dataOffset = 0;
    assetsBaseName.clear();
    assetsFileName.clear();
    setLabel(Label2, "File Size:");
    setLabel(Label3, "BIAS:");
    setLabel(Label4, "Version: ");
    setLabel(Label5, "Files: ");
}

// One row per readable entry, in entry order. An entry that fails is logged and leaves its row
// empty; the others are listed all the same. Returns the number of entries that failed.
int TForm1::fillList(const tarnwick::TableLocation& table, const std::string& logName) {
    const int32_t count = table.readableCount;
    // An empty range would make the bar a busy indicator; it stays empty instead.
    PB->setRange(0, std::max(count - 1, 1));
    PB->setValue(0);
    QElapsedTimer sinceEvents; // not started: the first step handles events at once
    int failed = 0;
    int32_t listed = 0;
    while (listed < count && !closeRequested_) {
        const int32_t i = ++listed;
        SG->setRowCount(i + 1);
        try {
            const tarnwick::ObjectRow row =
                tarnwick::buildListedRow(assetsStream, table, i, assetsBaseName);
            writeEntryRow(i, row.cells);
            if (!row.problem.empty()) {
                ++failed;
                addLogLine(tarnwick::entryErrorLogLine(i));
                addLogLine(tarnwick::problemLogLine(logName, row.problem));
            }
        } catch (const std::exception& error) {
            ++failed;
            addLogLine("ERROR!");
            addLogLine(tarnwick::problemLogLine(logName, error.what()));
        }
        if (i % progressStep == 0 &&
            (!sinceEvents.isValid() || sinceEvents.elapsed() >= eventInterval)) {
            PB->setValue(std::min(i, PB->maximum()));
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
    }
    PB->setValue(std::min(listed / progressStep * progressStep, PB->maximum()));
    return failed;
}

void TForm1::writeEntryRow(int32_t entryIndex, const tarnwick::RowCells& cells) {
    std::array<std::string_view, tarnwick::colMagic + 1> texts;
    for (int column = 0; column <= tarnwick::colMagic; ++column)
        texts[static_cast<std::size_t>(column)] = cells.cell(column);
    SG->setRowCells(entryIndex, texts);
}

// Damage of the header or the object table, or a layout that is not supported, is shown once after
// the fill. An object the classifier cannot read is only logged, as every such entry is.
QString TForm1::problemReport(const QString& fileName, const std::vector<std::string>& problems,
                              int failedEntries) {
    QString text = QString("Problems in the file %1:\n").arg(fileName);
    for (const std::string& problem : problems)
        text += "\n- " + textOf(problem);
    if (failedEntries > 0)
        text += QString("\n- %1 of its objects could not be read whole; the log names them.")
                    .arg(failedEntries);
    text += "\n\nThe entries that could be read are listed.";
    return text;
}
