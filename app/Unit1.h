#pragma once

#include "Dialogs.h"
#include "FailureMessages.h"
#include "PreviewPaintBox.h"
#include "StringGrid.h"

#include "assets/BundleCompanions.h"
#include "assets/ContainerListing.h"
#include "assets/EditableCompanions.h"
#include "assets/ExtractedFiles.h"
#include "assets/FileSystem.h"
#include "assets/ObjectRow.h"
#include "assets/textures/TextureConverter.h"
#include "export/Extraction.h"
#include "imaging/ArgbImage.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PreviewDecoder;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
struct DecodedPreview;

// The program's one window. It holds every control, the state that passes between commands, and
// the commands' handlers. The handlers are thin: they read cells, call the core, and write cells,
// the log and messages. Each group of commands lives in its own Unit1*.cpp file.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    TForm1(Dialogs& dialogs, tarnwick::FileSystem& disk, QWidget* parent = nullptr);
    ~TForm1() override;

    // Holds off the window's commands while a long command lets the window handle events: the
    // command controls are disabled, a busy cursor shows it, and a close of the window waits.
    // At the end the controls get back their state and a close asked for meanwhile is done.
    class CommandHold {
      public:
        explicit CommandHold(TForm1& form);
        ~CommandHold();
        CommandHold(const CommandHold&) = delete;
        CommandHold& operator=(const CommandHold&) = delete;

      private:
        TForm1& form_;
        std::vector<std::pair<QPointer<QWidget>, bool>> widgets_;
        std::vector<std::pair<QPointer<QAction>, bool>> actions_;
    };

    // --- Controls, under the names every command uses.
    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    // Beside "Save as Assets-file", shown while a bundle is opened: the block compression its
    // save writes, in the order of tarnwick::saveCompressionChoices ("LZ4HC", "LZ4", "LZMA",
    // "none"). Each open sets it to the opened bundle's own compression.
    QComboBox* cbCompression;
    StringGrid* SG;
    QGroupBox* PDJXPGroupBox1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QCheckBox* chk1;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QCheckBox* chk2;
    QCheckBox* chk3;
    QGroupBox* grp1;
    QCheckBox* pdjxpchckbx1;
    QCheckBox* pdjxpchckbx2;
    QRadioButton* rb3;
    QRadioButton* rb4;
    QFrame* pnl1;
    PreviewPaintBox* pb1;
    QLabel* lblUns;
    // The hint where the version history is found.
    QLabel* lblHistory;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QPushButton* PDJXPButton1;
    QProgressBar* PB;

    // The context menu of the object list. Each item is connected to its command where that
    // command is implemented.
    QMenu* PopupMenu1;
    QAction* ExtractThisFile1;
    QAction* ExtractThisFileResS1;
    QAction* N1;
    QAction* ImportThisFile1;
    QAction* ImportThisFilefromLANG1;
    QAction* N2;
    QAction* SaveFileListinfilelisttxt1;

    // The window menu with the version history, where the window manager owns the system menu.
    QMenu* windowMenu;
    QAction* historyItem;

    // --- State of the opened file.
    std::vector<uint8_t> assetsStream; // the whole file, or a container's unpacked inner files
    tarnwick::ListedImage listing;     // the serialized files in assetsStream and their rows
    int32_t formatVersion = 0;
    int32_t dataOffset = 0;
    std::string assetsBaseName;           // file name without folder and last extension, UTF-8
    std::filesystem::path assetsFileName; // full path of the opened file
    // Where each row was last extracted to since the file was opened; the imports read those files.
    tarnwick::ExtractedFiles extractedFiles;
    // The version caption the open put on the version label ("Version: 3.4.0f5"). The opened
    // file's conversions, previews and imports take the texture layout from here, not from the
    // label, which the stand-alone "TEX to DDS" sets to the version it converts in.
    std::string versionCaption = "Version: ";
    int32_t targetPlatform = tarnwick::noTargetPlatform; // the header's platform field
    // The parsed file when its rows were listed through it (formats 16 on, files with type
    // trees): extraction and preview then read typed values of the row's entry.
    std::shared_ptr<const tarnwick::SerializedFile> assetsModel;

    // --- State of the whole run.
    std::filesystem::path appFolder; // the program's folder, ending in a separator
    // The folder of the file last chosen in a file dialog, where the Open dialogs start; empty
    // until a file is chosen.
    QString dialogFolder;

    Dialogs& dialogs;
    tarnwick::FileSystem& disk;
    // The companions of the opened plain file (.resS, .resource) as the imports changed them, in
    // memory until "Save as Assets-file" writes them; none are held while no file is open.
    std::unique_ptr<tarnwick::DiskEditableCompanions> editedCompanions =
        std::make_unique<tarnwick::DiskEditableCompanions>(disk, std::filesystem::path{});

    // Open Assets-file.
    void Button1Click();
    // Empties the list down to the header row and one empty row.
    void ClearTable();
    // "Manual DDS reverse" enables its two choices.
    void chk1Click();
    // Adapts the list's context menu to the selection and the current row, then opens it.
    void SG1ContextPopup(const QPoint& globalPos);
    // System command 1025.
    void showVersionHistory();
    // Places the controls for the window's size.
    void FormResize();
    // Appends a line to the log Memo1, its control characters written out.
    void addLogLine(std::string_view line);
    // Tells a failure in the box its kind calls for (FailureMessages.h).
    void showFailure(const FailureMessage& failure);
    void showFailure(const std::exception& failure);

    // True while a command that lets the window handle events is running.
    bool commandRunning() const { return commandRunning_; }

    // --- Extraction and file list (Unit1Extract.cpp).
    // Extract All.
    void Button2Click();
    // Extract This File(s): the selected rows, or the current row.
    void ExtractThisFile1Click();
    // Extract This File from resS-file: the current row's data out of the .resS file.
    void ExtractThisFileResS1Click();
    // TEX to DDS: converts a loose .tex file beside itself.
    void PDJXPButton1Click();
    // Save FileList in *.filelist.txt.
    void SaveFileListinfilelisttxt1Click();

    // --- Import and saving (Unit1Import.cpp).
    // Import This File(s) from DDS: the selected rows, or the current row.
    void ImportThisFile1Click();
    // Import This File from original-format: the current row.
    void ImportThisFilefromLANG1Click();
    // Save as Assets-file.
    void Button3Click();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

  private:
    // What an open reports when it is done: the message, and the full list of failed entries.
    struct OpenReport {
        QString text;
        QString details;
    };
    // Entries of an open that could not be read: how many, how many of them have their data
    // outside the file, and every log line about them.
    struct EntryFailures {
        int count = 0;
        int outsideFile = 0;
        QStringList lines;
    };

    void createControls();
    void orderTabStops();
    void createGroupBoxes();
    void createPopupMenu();
    void createWindowMenu();
    void followLogAtTheBottom();
    void setLabel(QLabel* label, const QString& text);
    void fitFileInfoBox();
    QString loadAssetsFile(const QString& fileName);
    OpenReport listAssetsFile(const QString& fileName);
    uint64_t unpackLimit();
    void forgetOpenedFile();
    EntryFailures fillList(const std::string& logName);
    bool rowOfModelPart(int row) const;
    std::string extractStreamedBytes(const tarnwick::RowTexts& row);
    void showEditedModel();
    tarnwick::CompanionSource& plainFileCompanions(tarnwick::DiskCompanions& beside) const;
    tarnwick::CompanionSource& companionsOf(tarnwick::DiskCompanions& beside,
                                            tarnwick::BundleCompanions& nodes) const;
    void writeEntryRow(int32_t entryIndex, const tarnwick::RowCells& cells);
    QString problemReport(const QString& fileName, const std::vector<std::string>& problems,
                          const EntryFailures& failures);
    bool rowHoldsTexture(int row) const;
    // Converts the texture of the row into previewConversion; throws what the conversion throws.
    void convertRowForPreview(int row, int32_t size);

    // --- Extraction and file list: helpers (Unit1Extract.cpp).
    using RowsExtraction = void (*)(const tarnwick::ExtractionContext&,
                                    std::span<const tarnwick::RowTexts>);
    void connectExportAndImportCommands();
    tarnwick::OutputFolder outputFolder() const;
    bool extractOneByOne(const std::vector<tarnwick::RowTexts>& rows, RowsExtraction extract,
                         tarnwick::ExtractionGaps& gaps);

    // --- Import and saving: helpers (Unit1Import.cpp).
    // The seven cells of a list row, as the core reads them.
    tarnwick::RowCells rowCells(int row) const;
    // Shows the cells a container import moved in the rows that show those list rows.
    void showMovedRows(const std::vector<std::pair<int32_t, tarnwick::RowCells>>& moved);

    bool commandRunning_ = false;
    bool closeRequested_ = false;
    bool logFollows_ = true; // the log is scrolled to its bottom and shows each new line

    // --- Texture preview (Unit1Preview.cpp).
  public:
    tarnwick::ArgbImage previewImage;  // the picture shown, "Flip" applied
    tarnwick::ArgbImage previewBuffer; // 128 x 128, composed at every paint of pb1
    // Cream, the colour of the panel, until "White" or "Black" is clicked.
    uint32_t previewBackground = 0xFFFFFBF0;

    // Previews the current row of the list.
    void SGClick();
    void pb1Paint(QPainter& canvas);
    // "Flip", "White", "Black".
    void pdjxpchckbx2Click();
    void rb3Click();
    void rb4Click();
    void clearPreviewBuffer();
    // Shows "UNSUPPORTED" (or another caption: "empty texture") over the background and what
    // picture was there before.
    void showUnsupported(const QString& caption = QStringLiteral("UNSUPPORTED"));
    // Back to the blank picture of the start, without "UNSUPPORTED"; a decoding still running is
    // dropped.
    void clearPreview();
    // True until the picture of the last click is shown and no decoding runs any more.
    bool previewPending() const;

  private:
    void connectPreview();
    void showConversionFailure(const FailureMessage& failure);
    void showDecodedPreview(DecodedPreview decoded);

    tarnwick::ConvertedTexture previewConversion; // kept: no large allocation per click
    PreviewDecoder* previewDecoder = nullptr;
    bool previewFileUnwritable = false; // logged once, until the file can be written again
};
