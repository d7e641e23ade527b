// Preview of a 2048 x 2048 DXT5 texture in the window, offscreen: from the click on its row to the
// drawn paint box (convert, write and read back the preview file, decode on the worker, deliver,
// compose the 128 x 128 buffer and draw it), beside decoding the same blocks alone. Built only
// together with the window's library, which brings the window's headers.
#include "SyntheticAssets.h"
#include "Unit1.h"
#include "WindowBenchSupport.h"

#include "assets/FileSystem.h"
#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "imaging/DdsImage.h"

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

void BM_PreviewWindowDecodeOnly(benchmark::State& state) {
    const std::vector<uint8_t> file =
        tarnwick::convertTexture(tarnwick::bench::dxt5TextureData(side, state.range(0) != 0, 11),
                                 {4, 6})
            .bytes;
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
    tarnwick::bench::offscreenApplication();
    QTemporaryDir folder;
    const std::vector<uint8_t> assets =
        tarnwick::fixtures::AssetsBuilder(9, "4.6.1f1")
            .add(1, std::vector<uint8_t>(12, 0))
            .add(28, tarnwick::fixtures::namedObject(
                         "Large", tarnwick::bench::dxt5TextureData(side, state.range(0) != 0, 11)))
            .build()
            .bytes;
    const QString path = folder.filePath("level0.assets");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(assets.data()), qint64(assets.size())) !=
            qint64(assets.size()))
        throw std::runtime_error("cannot write the benchmark file");
    file.close();

    tarnwick::bench::OpenAnswer dialogs(path);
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
