// The texture preview: a click on a Texture2D row converts the row's data into the preview file,
// reads that file back, decodes it off the window's thread and shows the picture in pb1, fitted
// and blended over the chosen background.
#include "Unit1.h"

#include "GridRow.h"
#include "PreviewDecoder.h"

#include "assets/AssetsErrors.h"
#include "assets/ModelObjects.h"
#include "assets/textures/TextureConverter.h"
#include "imaging/PreviewCompose.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Rows of this many bytes or fewer hold no picture worth showing.
constexpr int32_t largestSkippedSize = 100;
constexpr char previewFileName[] = "Tarnwick-preview.dds";
const QString emptyTextureCaption = QStringLiteral("empty texture");

// The SIZE cell as a number; nothing when it holds none.
std::optional<int32_t> sizeOfRow(const StringGrid& grid, int row) {
    try {
        return GridRow(grid, row).fields().size();
    } catch (const tarnwick::CellTextError&) {
        return std::nullopt;
    }
}

// The row's object data inside the assets image. A row whose OFFSET is no number, or whose data
// window reaches outside the image, throws.
std::span<const uint8_t> textureOfRow(const StringGrid& grid, int row, int32_t size,
                                      std::span<const uint8_t> image) {
    const int32_t offset = GridRow(grid, row).fields().offset();
    if (offset < 0 || int64_t(offset) + size > int64_t(image.size()))
        throw tarnwick::DamagedFileError(
            "its data (offset " + std::to_string(offset) + ", " + std::to_string(size) +
            " bytes) lies outside the assets file (" + std::to_string(image.size()) + " bytes)");
    return image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

// The converted file as read back from the preview file, or, when the file cannot be written or
// read (a program folder without write access), the converted bytes themselves and the reason.
struct PreviewFile {
    std::vector<uint8_t> bytes;
    std::string problem;
};

PreviewFile throughPreviewFile(tarnwick::FileSystem& disk, const std::filesystem::path& path,
                               std::span<const uint8_t> converted) {
    try {
        disk.writeFile(path, converted);
        return {disk.readFile(path), {}};
    } catch (const tarnwick::FileIoError& error) {
        return {{converted.begin(), converted.end()}, error.what()};
    }
}

// Problems found before any pixel was decoded: the file is no DDS at all (a PVR file among them),
// so the picture shown before stays behind the "UNSUPPORTED" label. Every other problem is a
// failed load, which leaves no picture.
bool failedBeforeLoading(tarnwick::ImageProblem problem) {
    return problem == tarnwick::ImageProblem::pvrFile || problem == tarnwick::ImageProblem::notDds;
}

} // namespace

// A mouse click previews its row whether or not it makes the row current; a change of the current
// row by keyboard, search or program previews the new row. A change made by a mouse press waits
// for the click, so that one click makes one preview.
void TForm1::connectPreview() {
    previewImage = tarnwick::ArgbImage(16, 16); // blank and transparent: the background alone
    previewBuffer = tarnwick::newPreviewBuffer(previewBackground);
    previewDecoder = new PreviewDecoder(
        [this](DecodedPreview decoded) { showDecodedPreview(std::move(decoded)); }, this);
    pb1->setPaintHandler([this](QPainter& canvas) { pb1Paint(canvas); });

    connect(SG, &StringGrid::cellClicked, this, &TForm1::SGClick);
    connect(SG->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            SGClick();
    });
    connect(pdjxpchckbx2, &QCheckBox::toggled, this, &TForm1::pdjxpchckbx2Click);
    connect(rb3, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rb3Click();
    });
    connect(rb4, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rb4Click();
    });
}

// Only Texture2D rows of more than 100 bytes are previewed, and only while "Enabled" is checked;
// any other row leaves the preview as it is. The conversion and the preview file are done here,
// the decoding on the decoder's thread; whatever this click shows, no older click's picture
// arrives after it.
void TForm1::SGClick() {
    const int row = SG->row();
    if (!rowHoldsTexture(row) || !pdjxpchckbx1->isChecked())
        return;
    const std::optional<int32_t> size = sizeOfRow(*SG, row);
    if (!size || *size <= largestSkippedSize)
        return;

    previewDecoder->discard();
    try {
        convertRowForPreview(row, *size);
    } catch (const std::exception& error) {
        showConversionFailure(
            failureMessageOf(error, FailureSite::previewConversion,
                             "Cannot preview '" + SG->cell(tarnwick::colFilename, row) + "': "));
        return;
    }

    PreviewFile file =
        throughPreviewFile(disk, appFolder / previewFileName, previewConversion.bytes);
    if (file.problem.empty())
        previewFileUnwritable = false;
    else if (!std::exchange(previewFileUnwritable, true))
        addLogLine("Preview: " + file.problem + "; pictures are shown without the preview file");
    previewDecoder->decode(std::move(file.bytes), pdjxpchckbx2->isChecked()
                                                      ? tarnwick::RowOrder::upsideDown
                                                      : tarnwick::RowOrder::asStored);
}

// A row of a file read through its model is converted from its entry, its pixels from the object
// or its companion as the imports left it; so is the row of a container part read through its
// model, its companion being the container's node. Any other row from its OFFSET and SIZE cells.
void TForm1::convertRowForPreview(int row, int32_t size) {
    if (assetsModel) {
        tarnwick::DiskCompanions beside(disk, assetsFileName);
        previewConversion = tarnwick::modelTextureFile(assetsStream, *assetsModel,
                                                       GridRow(*SG, row).fields().entryNumber(),
                                                       plainFileCompanions(beside));
        return;
    }
    const std::optional<tarnwick::PartEntry> part =
        tarnwick::partEntryOfRow(assetsStream, listing, GridRow(*SG, row).fields().entryNumber());
    if (part) {
        tarnwick::BundleCompanions nodes(assetsStream, listing);
        previewConversion =
            tarnwick::modelTextureFile(part->bytes, *part->model, part->entry, nodes);
        return;
    }
    const std::span<const uint8_t> object = textureOfRow(*SG, row, size, assetsStream);
    tarnwick::convertTexture(object, tarnwick::textureVersionDigits(versionCaption, object),
                             previewConversion, tarnwick::argb4444OrderFor(targetPlatform));
}

// The decoder's result for the newest click. "Flip" may have been clicked while the file decoded:
// the picture then turns to what the box shows now. A failure is written to the log, never put in
// a box, so that moving through the rows with the keyboard is not held up at every row.
void TForm1::showDecodedPreview(DecodedPreview decoded) {
    if (!decoded.error.empty()) {
        previewImage = {};
        showUnsupported();
        addLogLine("Cannot preview: " + decoded.error);
        return;
    }
    if (decoded.loaded.problem == tarnwick::ImageProblem::emptyImage) {
        previewImage = {};
        showUnsupported(emptyTextureCaption);
        return;
    }
    if (!decoded.loaded.decoded()) {
        if (!failedBeforeLoading(decoded.loaded.problem))
            previewImage = {};
        showUnsupported();
        return;
    }
    lblUns->hide();
    previewImage = std::move(decoded.loaded.image);
    if ((decoded.order == tarnwick::RowOrder::upsideDown) != pdjxpchckbx2->isChecked())
        tarnwick::flipVertically(previewImage);
    pb1->update();
}

// The picture is composed in the 128 x 128 buffer for the size of the paint box, then the buffer
// is stretched over the box.
void TForm1::pb1Paint(QPainter& canvas) {
    tarnwick::composePreview(previewBuffer, previewImage, pb1->width(), pb1->height(),
                             previewBackground);
    const QImage shown(reinterpret_cast<const uchar*>(previewBuffer.pixels.data()),
                       previewBuffer.width, previewBuffer.height,
                       previewBuffer.width * int(sizeof(uint32_t)), QImage::Format_ARGB32);
    canvas.drawImage(pb1->rect(), shown);
}

// Each change of "Flip" turns the picture once, so it stays flipped exactly while the box is
// checked.
void TForm1::pdjxpchckbx2Click() {
    tarnwick::flipVertically(previewImage);
    pb1->update();
}

void TForm1::rb3Click() {
    previewBackground = tarnwick::previewWhite;
    pb1->update();
}

void TForm1::rb4Click() {
    previewBackground = tarnwick::previewBlack;
    pb1->update();
}

bool TForm1::previewPending() const {
    return !previewDecoder->idle();
}

void TForm1::clearPreviewBuffer() {
    tarnwick::clearPreviewBuffer(previewBuffer, previewBackground);
}

void TForm1::clearPreview() {
    previewDecoder->discard();
    previewImage = tarnwick::ArgbImage(16, 16);
    lblUns->hide();
    pb1->update();
}

// The plain unsupported-type message comes before the "UNSUPPORTED" label. Any other failure (a
// missing companion, damaged data) shows the label and goes to the log.
void TForm1::showConversionFailure(const FailureMessage& failure) {
    if (failure.box == MessageBoxKind::plain) {
        showFailure(failure);
        showUnsupported();
        return;
    }
    showUnsupported();
    addLogLine(failure.text.toStdString());
}

void TForm1::showUnsupported(const QString& caption) {
    lblUns->setText(caption);
    lblUns->adjustSize();
    lblUns->show();
    clearPreviewBuffer();
    pb1->update();
}
