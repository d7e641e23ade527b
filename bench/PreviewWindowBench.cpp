// Preview of a 2048 x 2048 DXT5 texture in the window, offscreen: from the click on its row to the
// drawn paint box (convert, write and read back the preview file, decode on the worker, deliver,
// compose the 128 x 128 buffer and draw it), beside decoding the same blocks alone. Built only
// together with the window's library, which brings the window's headers.
#include "Dialogs.h"
#include "Unit1.h"

#include "app/imaging/DdsImage.h"
#include "assets/FileSystem.h"
#include "export/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <stdexcept>

namespace {

constexpr int side = 2048;

// Texture2D data of a DXT5 texture with random blocks (both alpha modes, all index patterns),
// with or without its mip chain.
std::vector<uint8_t> dxt5TextureData(bool mipChain) {
    std::size_t bytes = 0;
    for (int s = side; s >= 1; s /= 2) {
        bytes += std::size_t((s + 3) / 4) * std::size_t((s + 3) / 4) * 16;
        if (!mipChain)
            break;
    }
    std::vector<uint8_t> pixels(bytes);
    std::mt19937 random(11);
    for (uint8_t& b : pixels)
        b = static_cast<uint8_t>(random());
    return tarnwick::fixtures::textureData(
        {side, side, 12, uint8_t(mipChain ? 1 : 0), std::move(pixels), 56});
}

// The application the window needs: the one of this process when there is one already, else one
// on the offscreen platform for as long as the benchmark runs.
class OffscreenApplication {
  public:
    OffscreenApplication() {
        if (QApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        own_.emplace(argc_, argv_);
    }

  private:
    int argc_ = 1;
    char name_[15] = "tarnwick_bench";
    char* argv_[2] = {name_, nullptr};
    std::optional<QApplication> own_;
};

// Answers the open dialog with the fixture; nothing else is asked.
class OpenAnswer : public Dialogs {
  public:
    explicit OpenAnswer(QString path) : path_(std::move(path)) {}
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        return path_;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QStringList&) override {
        return {};
    }
    void message(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&, bool) override { return false; }
    void error(QWidget*, const QString&) override {}

  private:
    QString path_;
};

void BM_PreviewWindowDecodeOnly(benchmark::State& state) {
    const std::vector<uint8_t> file =
        tarnwick::convertTexture(dxt5TextureData(state.range(0) != 0), {4, 6}).bytes;
    for (auto _ : state) {
        tarnwick::LoadedImage loaded = tarnwick::loadDdsImage(file, tarnwick::RowOrder::upsideDown);
        if (!loaded.decoded())
            throw std::logic_error("benchmark texture did not decode");
        benchmark::DoNotOptimize(loaded.image.pixels.data());
    }
}
BENCHMARK(BM_PreviewWindowDecodeOnly)
    ->ArgName("mips")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Lets the window handle events until the picture of the last click is shown.
void waitForPicture(const TForm1& form) {
    while (form.previewPending()) {
        QCoreApplication::processEvents();
        QThread::usleep(50);
    }
    QCoreApplication::processEvents();
}

void BM_PreviewWindowClickToDrawn(benchmark::State& state) {
    const OffscreenApplication application;
    QTemporaryDir folder;
    const std::vector<uint8_t> assets =
        tarnwick::fixtures::AssetsBuilder(9, "4.6.1f1")
            .add(1, std::vector<uint8_t>(12, 0))
            .add(28, tarnwick::fixtures::namedObject("Large", dxt5TextureData(state.range(0) != 0)))
            .build()
            .bytes;
    const QString path = folder.filePath("level0.assets");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(assets.data()), qint64(assets.size())) !=
            qint64(assets.size()))
        throw std::runtime_error("cannot write the benchmark file");
    file.close();

    OpenAnswer dialogs(path);
    tarnwick::RealFileSystem disk;
    TForm1 form(dialogs, disk);
    form.appFolder = folder.path().toStdString() + "/";
    form.Button1->click();
    form.pdjxpchckbx1->setChecked(true);
    form.SG->setRow(2);
    waitForPicture(form);
    if (form.previewImage.width != side) {
        state.SkipWithError("the texture was not previewed");
        return;
    }

    for (auto _ : state) {
        form.SGClick();
        waitForPicture(form);
        const QImage drawn = form.pb1->grab().toImage();
        benchmark::DoNotOptimize(drawn.constBits());
    }
}
BENCHMARK(BM_PreviewWindowClickToDrawn)
    ->ArgName("mips")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

