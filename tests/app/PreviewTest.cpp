// The texture preview in the window: which rows it shows, the "UNSUPPORTED" state and its
// message, the picture drawn whole and fitted for many sizes, on the backgrounds, "Flip", the
// newest click winning over a slower one, a preview file that cannot be written, and the preview
// cleared by the next open.
#include "WindowTestSupport.h"

#include "PreviewDecoder.h"
#include "QtPaths.h"

#include "assets/textures/TextureConverter.h"
#include "fixtures/AssetsBuilder.h"
#include "imaging/PreviewCompose.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <filesystem>

using namespace tarnwick::fixtures;

namespace {

// Rows of the fixture file, in list order.
enum Row : int {
    gameObject = 1,
    stripes,   // 8 x 4 RGBA32: rows 0 and 1 opaque red, rows 2 and 3 half-transparent blue
    gradient,  // 64 x 64 RGBA32, red across, green down
    tiny,      // Alpha8 of exactly 100 bytes
    format11,  // a format the converter does not handle
    pvrtc,     // PVRTC_RGBA4, written as a PVR file
    huge,      // RGBA32 claiming 20000 x 20000 with 128 pixel bytes
    shortData, // RGBA32 declaring more pixel bytes than it holds
    sound,     // audio kept in the .resS file
    text,      // a text asset of more than 100 bytes
    mipmaps,   // 8 x 8 RGBA32 with its mip chain
    large,     // 1024 x 1024 DXT5, slow enough to be overtaken
    empty,     // RGBA32 of 0 x 0 pixels
};

constexpr uint32_t red = 0xFFFF0000;
constexpr uint32_t halfBlue = 0x800000FF;

std::vector<uint8_t> rgba(std::initializer_list<uint8_t> pixel, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), pixel);
    return bytes;
}

TextureSpec stripesSpec() {
    TextureSpec spec{8, 4, 4, 0, rgba({0xFF, 0, 0, 0xFF}, 16), 56};
    const std::vector<uint8_t> blue = rgba({0, 0, 0xFF, 0x80}, 16);
    spec.pixels.insert(spec.pixels.end(), blue.begin(), blue.end());
    return spec;
}

TextureSpec gradientSpec() {
    TextureSpec spec{64, 64, 4, 0, {}, 56};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            spec.pixels.insert(spec.pixels.end(), {uint8_t(x * 4), uint8_t(y * 4), 0x80, 0xFF});
    return spec;
}

std::vector<uint8_t> shortTexture() {
    std::vector<uint8_t> data = textureData({4, 4, 4, 0, rgba({1, 2, 3, 4}, 16), 56});
    data[9] = 0x10; // declared pixel size 0x1040: far more than the object holds
    return namedObject("Short", data);
}

BuiltAssets fixtureFile() {
    std::vector<uint8_t> mipPixels = rgba({0, 0xFF, 0, 0xFF}, 64);
    const std::vector<uint8_t> smaller = rgba({0xFF, 0, 0xFF, 0xFF}, 16 + 4 + 1);
    mipPixels.insert(mipPixels.end(), smaller.begin(), smaller.end());
    std::vector<uint8_t> blocks(std::size_t(256) * 256 * 16);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 37 >> 3);
    return AssetsBuilder(9, "4.6.1f1")
        .add(1, std::vector<uint8_t>(12, 0))
        .add(28, texture("Stripes", stripesSpec()))
        .add(28, texture("Gradient", gradientSpec()))
        .add(28, texture("Tiny", {4, 11, 1, 0, std::vector<uint8_t>(44, 0x80), 56}))
        .add(28, texture("Etc", {8, 8, 11, 0, std::vector<uint8_t>(64, 0), 56}))
        .add(28, texture("Pvr", {16, 16, 33, 0, std::vector<uint8_t>(128, 0), 56}))
        .add(28, texture("Huge", {20000, 20000, 4, 0, std::vector<uint8_t>(128, 0), 56}))
        .add(28, shortTexture())
        .add(83, audioInResS("Theme", 14, 5000, 1234))
        .add(49, textAsset("Story", std::string(200, 'x')))
        .add(28, texture("Mips", {8, 8, 4, 1, mipPixels, 56}))
        .add(28, texture("Large", {1024, 1024, 12, 0, blocks, 56}))
        .add(28, texture("Empty", {0, 0, 4, 0, std::vector<uint8_t>(128, 0), 56}))
        .build();
}

// The real disk, counting the writes of the preview file.
class CountingDisk : public tarnwick::RealFileSystem {
  public:
    int previewWrites = 0;
    void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
        if (path.filename() == "Tarnwick-preview.dds")
            ++previewWrites;
        RealFileSystem::writeFile(path, bytes);
    }
};

// The window with the fixture file open, its program folder in a temporary folder and "Enabled"
// checked.
struct PreviewWindow {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    CountingDisk disk;
    TForm1 form{dialogs, disk};

    explicit PreviewWindow(const BuiltAssets& built = fixtureFile()) {
        form.appFolder = toPath(folder.path()) / "";
        const QString path = folder.filePath("level0.assets");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(built.bytes.data()),
                       qint64(built.bytes.size())) != qint64(built.bytes.size()))
            qFatal("cannot write the fixture");
        file.close();
        dialogs.openAnswers.push_back(path);
        form.Button1->click();
        form.pdjxpchckbx1->setChecked(true);
    }

    // Makes the row current, which previews it; a row that is current already is clicked again.
    void select(int row) {
        if (form.SG->row() == row)
            form.SGClick();
        else
            form.SG->setRow(row);
    }

    // Waits until the newest picture is shown and no decode runs any more; results still on their
    // way are handled.
    bool settle() {
        const bool settled = QTest::qWaitFor([this] { return !form.previewPending(); }, 30000);
        QCoreApplication::processEvents();
        return settled;
    }

    bool show(int row) {
        select(row);
        return settle();
    }

    std::filesystem::path previewFile() const { return form.appFolder / "Tarnwick-preview.dds"; }
    QImage drawn() const { return form.pb1->grab().toImage(); }
    QStringList previewLogLines() const {
        return form.Memo1->toPlainText().split('\n').filter(QRegularExpression("^Preview: "));
    }
};

QColor colourOf(uint32_t argb) {
    return QColor::fromRgb(argb);
}

// Colours of two pixels differ by at most one step per channel (rounding of the stretch).
bool near(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) <= 1 &&
           std::abs(actual.green() - expected.green()) <= 1 &&
           std::abs(actual.blue() - expected.blue()) <= 1;
}

// A w x h RGBA32 texture: red, with a green border a sixteenth of each side thick (at least one
// pixel), so that any part of the picture cut off shows as a missing border.
std::vector<uint8_t> framedTexture(int w, int h) {
    const int bx = std::max(1, w / 16), by = std::max(1, h / 16);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < bx || x >= w - bx || y < by || y >= h - by;
            pixels.insert(pixels.end(),
                          {uint8_t(border ? 0 : 0xFF), uint8_t(border ? 0xFF : 0), 0, 0xFF});
        }
    return texture("Framed", {w, h, 4, 0, pixels, 56});
}

std::vector<uint32_t> rowOf(const tarnwick::ArgbImage& image, int y) {
    return {image.pixels.begin() + std::ptrdiff_t(y) * image.width,
            image.pixels.begin() + std::ptrdiff_t(y + 1) * image.width};
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void atStart() {
        PreviewWindow window;
        TForm1& form = window.form;
        QCOMPARE(form.previewBackground, 0xFFFFFBF0u);
        QVERIFY(form.rb3->isChecked());
        QCOMPARE(form.previewBuffer.width, 128);
        QCOMPARE(form.previewBuffer.height, 128);
        QVERIFY(window.drawn().pixelColor(70, 70) == QColor(0xFF, 0xFB, 0xF0));
        QVERIFY(!form.lblUns->isVisibleTo(form.pnl1));
        QVERIFY(!std::filesystem::exists(window.previewFile()));
    }

    // After a picture is shown, none of these clicks changes anything of the preview.
    void ignoredRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not a texture") << int(gameObject) << true;
        QTest::newRow("texture of 100 bytes") << int(tiny) << true;
        QTest::newRow("audio in .resS") << int(sound) << true;
        QTest::newRow("text over 100 bytes") << int(text) << true;
        QTest::newRow("Enabled unchecked") << int(gradient) << false;
        QTest::newRow("Enabled unchecked, unsupported") << int(format11) << false;
    }

    void ignoredRows() {
        QFETCH(int, row);
        QFETCH(bool, enabled);
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(stripes));
        const std::vector<uint32_t> shown = form.previewImage.pixels;
        const QImage drawn = window.drawn();
        QCOMPARE(window.disk.previewWrites, 1);

        form.pdjxpchckbx1->setChecked(enabled);
        QVERIFY(window.show(row));
        QCOMPARE(window.disk.previewWrites, 1);
        QCOMPARE(form.previewImage.pixels, shown);
        QCOMPARE(window.drawn(), drawn);
        QVERIFY(!form.lblUns->isVisibleTo(form.pnl1));
        QVERIFY(window.dialogs.messages.isEmpty());
        QVERIFY(window.dialogs.errors.isEmpty());
    }

    // The label shows; the picture shown before stays behind it unless a load was attempted. A
    // failure other than an unsupported format goes to the log, never into a box.
    void unsupported_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("failureLogged");
        QTest::addColumn<int>("previewWrites");
        QTest::addColumn<bool>("pictureKept");
        const QStringList none;
        QTest::newRow("format 11")
            << int(format11) << QStringList{"Error! Unsupport type!"} << false << 1 << true;
        QTest::newRow("PVRTC") << int(pvrtc) << none << false << 2 << true;
        QTest::newRow("20000 x 20000") << int(huge) << none << false << 2 << false;
        QTest::newRow("data shorter than declared") << int(shortData) << none << true << 1 << true;
    }

    void unsupported() {
        QFETCH(int, row);
        QFETCH(QStringList, messages);
        QFETCH(bool, failureLogged);
        QFETCH(int, previewWrites);
        QFETCH(bool, pictureKept);
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(stripes));
        const tarnwick::ArgbImage before = form.previewImage;

        QVERIFY(window.show(row));
        QVERIFY(form.lblUns->isVisibleTo(form.pnl1));
        QCOMPARE(window.dialogs.messages, messages);
        QCOMPARE(window.dialogs.errors, QStringList());
        const QStringList logged = form.Memo1->toPlainText().split('\n').filter("Cannot preview");
        QCOMPARE(logged.size(), failureLogged ? 1 : 0);
        if (failureLogged)
            QVERIFY2(logged[0].startsWith("Cannot preview 'level0/Short.tex': "),
                     qPrintable(logged[0]));
        QCOMPARE(form.lblUns->text(), QString("UNSUPPORTED"));
        QCOMPARE(window.disk.previewWrites, previewWrites);
        QCOMPARE(form.previewImage.pixels, pictureKept ? before.pixels : std::vector<uint32_t>{});
        const QColor middle = window.drawn().pixelColor(70, 90);
        QVERIFY(pictureKept ? middle == colourOf(red) : middle == QColor(0xFF, 0xFB, 0xF0));

        // Only a picture shown later hides the label again.
        QVERIFY(window.show(gradient));
        QVERIFY(!form.lblUns->isVisibleTo(form.pnl1));
        QCOMPARE(form.previewImage.width, 64);
    }

    // A texture of 0 x 0 pixels says so where the picture would be, without a box; the next
    // row that cannot be shown says "UNSUPPORTED" again.
    void emptyTexture() {
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(empty));
        QVERIFY(form.lblUns->isVisibleTo(form.pnl1));
        QCOMPARE(form.lblUns->text(), QString("empty texture"));
        QVERIFY(window.dialogs.messages.isEmpty());
        QVERIFY(window.dialogs.errors.isEmpty());
        QVERIFY(window.show(pvrtc));
        QCOMPARE(form.lblUns->text(), QString("UNSUPPORTED"));
    }

    // The picture lies where it is fitted into the 139 x 143 paint box, within two pixels of
    // rounding on each edge, and is drawn whole: its green border shows on all four sides.
    void drawnRectangle_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const QSize size : {QSize(64, 64), QSize(128, 128), QSize(256, 64), QSize(512, 128),
                                 QSize(32, 128), QSize(100, 300), QSize(8, 4)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size.width() << size.height();
    }

    void drawnRectangle() {
        QFETCH(int, width);
        QFETCH(int, height);
        PreviewWindow window(
            AssetsBuilder(9, "4.6.1f1").add(28, framedTexture(width, height)).build());
        window.form.rb4->click();
        QVERIFY(window.show(1));
        QCOMPARE(window.form.previewImage.width, width);
        const QImage drawn = window.drawn();
        QCOMPARE(drawn.size(), QSize(139, 143));
        QRect picture;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixelColor(x, y) != QColor(Qt::black))
                    picture |= QRect(x, y, 1, 1);
        const tarnwick::PreviewRect fitted = tarnwick::fitRect(width, height, 139, 143);
        const QRect expected(fitted.x, fitted.y, fitted.width, fitted.height);
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        QVERIFY2(near(picture.left(), expected.left()) && near(picture.right(), expected.right()) &&
                     near(picture.top(), expected.top()) &&
                     near(picture.bottom(), expected.bottom()),
                 qPrintable(QString("drawn %1,%2 %3x%4, fitted %5,%6 %7x%8")
                                .arg(picture.x())
                                .arg(picture.y())
                                .arg(picture.width())
                                .arg(picture.height())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(expected.width())
                                .arg(expected.height())));
        const QColor green(0, 0xFF, 0), red(0xFF, 0, 0);
        const QPoint centre = picture.center();
        QCOMPARE(drawn.pixelColor(picture.left(), centre.y()), green);
        QCOMPARE(drawn.pixelColor(picture.right(), centre.y()), green);
        QCOMPARE(drawn.pixelColor(centre.x(), picture.top()), green);
        QCOMPARE(drawn.pixelColor(centre.x(), picture.bottom()), green);
        QCOMPARE(drawn.pixelColor(centre), red);
    }

    // Opening a file takes away the picture of the file before, and "UNSUPPORTED" with it.
    void clearedByTheNextOpen() {
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(stripes));
        QVERIFY(window.drawn().pixelColor(60, 100) == colourOf(red));
        const QString other = window.folder.filePath("other.assets");
        QFile file(other);
        const BuiltAssets built = AssetsBuilder(9).add(1, std::vector<uint8_t>(8, 0)).build();
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(built.bytes.data()), qint64(built.bytes.size()));
        file.close();
        window.dialogs.openAnswers.push_back(other);
        form.Button1->click();
        QVERIFY(window.settle());
        QCOMPARE(form.previewImage.width, 16);
        QCOMPARE(form.previewImage.pixels, std::vector<uint32_t>(256, 0));
        const QImage cleared = window.drawn();
        for (const QPoint at : {QPoint(60, 100), QPoint(70, 70), QPoint(5, 5), QPoint(130, 135)})
            QCOMPARE(cleared.pixelColor(at), QColor(0xFF, 0xFB, 0xF0));

        window.dialogs.openAnswers.push_back(window.folder.filePath("level0.assets"));
        form.Button1->click();
        form.pdjxpchckbx1->setChecked(true);
        QVERIFY(window.show(pvrtc));
        QVERIFY(form.lblUns->isVisibleTo(form.pnl1));
        window.dialogs.openAnswers.push_back(other);
        form.Button1->click();
        QVERIFY(!form.lblUns->isVisibleTo(form.pnl1));
    }

    void pvrFileWritten() {
        PreviewWindow window;
        QVERIFY(window.show(pvrtc));
        QFile file(fromPath(window.previewFile()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("PVR\x03", 4));
        QVERIFY(window.dialogs.messages.isEmpty());
    }

    // With "Flip" checked (the start state) the stored rows show upside down: the half-transparent
    // blue rows on top, the red rows below. 8 x 4 fits the 139 x 143 box as 139 x 69 at a shift of
    // 37, drawn into the 128 x 128 buffer, which is stretched over the box.
    void pictureOnBackgrounds() {
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(stripes));
        QCOMPARE(form.pb1->size(), QSize(139, 143));
        QCOMPARE(rowOf(form.previewImage, 0), std::vector<uint32_t>(8, halfBlue));
        QCOMPARE(rowOf(form.previewImage, 3), std::vector<uint32_t>(8, red));

        const QPoint above(60, 10), top(60, 56), bottom(60, 100), below(60, 134);
        const QImage cream = window.drawn();
        QCOMPARE(cream.pixelColor(above), QColor(0xFF, 0xFB, 0xF0));
        QCOMPARE(cream.pixelColor(below), QColor(0xFF, 0xFB, 0xF0));

        form.rb4->click();
        QCOMPARE(form.previewBackground, 0xFF000000u);
        const QImage black = window.drawn();
        QCOMPARE(black.pixelColor(above), QColor(Qt::black));
        QCOMPARE(black.pixelColor(below), QColor(Qt::black));
        QVERIFY(near(black.pixelColor(top), QColor(0, 0, 0x80)));
        QCOMPARE(black.pixelColor(bottom), colourOf(red));

        form.rb3->click();
        QCOMPARE(form.previewBackground, 0xFFFFFFFFu);
        const QImage white = window.drawn();
        QCOMPARE(white.pixelColor(above), QColor(Qt::white));
        QVERIFY(near(white.pixelColor(top), QColor(0x7F, 0x7F, 0xFF)));
        QCOMPARE(white.pixelColor(bottom), colourOf(red));
        // The picture reaches the right edge of the box: nothing of it is cut off.
        QCOMPARE(white.pixelColor(138, 100), colourOf(red));
    }

    void screenshot() {
        PreviewWindow window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.rb4->click();
        form.rb3->click();
        QVERIFY(window.show(gradient));
        const QImage shot = form.grp1->grab().toImage();
        const QString path = QDir::temp().filePath("tarnwick-preview.png");
        QVERIFY(shot.save(path));
        // Flipped: the last stored rows (green up to 252) are drawn at the top of the picture,
        // which is 139 x 139 in the box, two pixels down, and the first stored rows at its bottom.
        const QImage box = window.drawn();
        QCOMPARE(box.pixelColor(70, 0), QColor(Qt::white));
        QVERIFY(box.pixelColor(2, 10).green() > 230);
        QVERIFY(box.pixelColor(2, 130).green() < 60);
        QVERIFY(box.pixelColor(2, 139).green() < 10);
        QCOMPARE(box.pixelColor(70, 142), QColor(Qt::white));
        QVERIFY(box.pixelColor(136, 70).red() > box.pixelColor(2, 70).red() + 200);
        qInfo("preview drawn to %s", qPrintable(path));

        // The label in front of the picture shown before.
        QVERIFY(window.show(pvrtc));
        const QString unsupported = QDir::temp().filePath("tarnwick-preview-unsupported.png");
        QVERIFY(form.grp1->grab().toImage().save(unsupported));
        qInfo("unsupported state drawn to %s", qPrintable(unsupported));
    }

    void flip() {
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(stripes));
        const tarnwick::ArgbImage first = form.previewImage;
        const QImage firstDrawn = window.drawn();

        form.pdjxpchckbx2->click();
        QVERIFY(!form.pdjxpchckbx2->isChecked());
        QCOMPARE(rowOf(form.previewImage, 0), std::vector<uint32_t>(8, red));
        QCOMPARE(rowOf(form.previewImage, 3), std::vector<uint32_t>(8, halfBlue));
        QVERIFY(window.drawn() != firstDrawn);
        form.pdjxpchckbx2->click();
        QCOMPARE(form.previewImage.pixels, first.pixels);
        QCOMPARE(window.drawn(), firstDrawn);

        // A new preview with "Flip" unchecked shows the rows as stored.
        form.pdjxpchckbx2->click();
        QVERIFY(window.show(gradient));
        QVERIFY(window.show(stripes));
        QCOMPARE(rowOf(form.previewImage, 0), std::vector<uint32_t>(8, red));
    }

    // "Flip" clicked while the picture decodes: the picture arrives as the box now says.
    void flipWhileDecoding() {
        PreviewWindow window;
        TForm1& form = window.form;
        window.select(stripes);
        form.pdjxpchckbx2->click();
        QVERIFY(window.settle());
        QCOMPARE(rowOf(form.previewImage, 0), std::vector<uint32_t>(8, red));
    }

    void mipMapsShowFullLevel() {
        PreviewWindow window;
        TForm1& form = window.form;
        QVERIFY(window.show(mipmaps));
        QCOMPARE(form.previewImage.width, 8);
        QCOMPARE(form.previewImage.height, 8);
        QCOMPARE(form.previewImage.pixels, std::vector<uint32_t>(64, 0xFF00FF00));
    }

    // The real iOS resources file stores its ARGB4444 pixels R, G, B, A from the high nibble down:
    // the warning sign (entry 92, 64 x 64) shows yellow with a dark exclamation mark, no purple.
    void iosArgb4444Colours() {
        QTemporaryDir folder;
        ScriptedDialogs dialogs;
        CountingDisk disk;
        TForm1 form{dialogs, disk};
        form.appFolder = toPath(folder.path()) / "";
        dialogs.openAnswers.push_back(QString(TARNWICK_REALFILES) + "/v9_ios_default_resources");
        form.Button1->click();
        QCOMPARE(form.SG->cell(1, 92), std::string("v9_ios_default_resources/WarningSign.tex"));
        form.pdjxpchckbx1->setChecked(true);
        form.SG->setRow(92);
        QVERIFY(QTest::qWaitFor([&form] { return !form.previewPending(); }, 30000));
        QCoreApplication::processEvents();
        QVERIFY(!form.lblUns->isVisible());
        QCOMPARE(form.previewImage.width, 64);
        const std::vector<uint32_t>& pixels = form.previewImage.pixels;
        QCOMPARE(std::ranges::count(pixels, 0xFFFFBB00u), 407); // stored 0xFB0F
        QCOMPARE(std::ranges::count(pixels, 0xFFFFCC22u), 248); // stored 0xFC2F
        QCOMPARE(std::ranges::count(pixels, 0xFFBB00FFu), 0);   // 0xFB0F read alpha first
        QCOMPARE(dialogs.messages, QStringList());
    }

    // Clicks in quick succession: whatever the decoding times, the last click's row is shown, and
    // a later unsupported row is not overwritten by an earlier picture.
    void newestClickWins_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("unsupported");
        QTest::newRow("large, then small") << QList<int>{large, stripes} << 8 << false;
        QTest::newRow("small, then large") << QList<int>{stripes, large} << 1024 << false;
        QTest::newRow("large, small, large") << QList<int>{large, gradient, large} << 1024 << false;
        QTest::newRow("large, then format 11") << QList<int>{large, format11} << 16 << true;
        QTest::newRow("large, then PVRTC") << QList<int>{large, pvrtc} << 16 << true;
        QTest::newRow("large, then ignored row") << QList<int>{large, gameObject} << 1024 << false;
    }

    void newestClickWins() {
        QFETCH(QList<int>, rows);
        QFETCH(int, width);
        QFETCH(bool, unsupported);
        PreviewWindow window;
        TForm1& form = window.form;
        // Between the clicks the worker takes up the earlier file, while the window handles no
        // events, so an earlier result is always on its way when the next click comes.
        for (int row : rows) {
            window.select(row);
            QThread::msleep(50);
        }
        bool largeSeen = false;
        const bool settled = QTest::qWaitFor(
            [&] {
                largeSeen = largeSeen || (form.previewImage.width == 1024 && width != 1024);
                return !form.previewPending();
            },
            30000);
        QCoreApplication::processEvents();
        QVERIFY(settled);
        QVERIFY(!largeSeen);
        QCOMPARE(form.previewImage.width, width);
        QCOMPARE(form.lblUns->isVisibleTo(form.pnl1), unsupported);
    }

    void decoderDeliversNewestOnly() {
        std::vector<int> delivered;
        PreviewDecoder decoder(
            [&](DecodedPreview decoded) { delivered.push_back(decoded.loaded.image.width); });
        const auto file = [](int side) {
            return tarnwick::convertTexture(
                       textureData({side, side, 4, 0, rgba({1, 2, 3, 4}, side * side), 56}), {4, 6})
                .bytes;
        };
        const auto settle = [&] {
            const bool settled = QTest::qWaitFor([&] { return decoder.idle(); }, 30000);
            QCoreApplication::processEvents();
            return settled;
        };
        decoder.decode(file(512), tarnwick::RowOrder::asStored);
        QThread::msleep(50); // the worker takes up the first file
        decoder.decode(file(32), tarnwick::RowOrder::asStored);
        decoder.decode(file(16), tarnwick::RowOrder::upsideDown);
        QVERIFY(settle());
        QCOMPARE(delivered, std::vector<int>{16});

        decoder.decode(file(512), tarnwick::RowOrder::asStored);
        QThread::msleep(50);
        decoder.discard();
        QVERIFY(settle());
        QCOMPARE(delivered, std::vector<int>{16});
    }

    // The failure is logged once and the picture shown all the same; once the file could be
    // written again, a new failure is logged again.
    void unwritablePreviewFile() {
        PreviewWindow window;
        TForm1& form = window.form;
        const std::filesystem::path missing = toPath(window.folder.path()) / "missing";
        form.appFolder = missing / "";
        QVERIFY(window.show(stripes));
        QVERIFY(window.show(gradient));
        QCOMPARE(window.previewLogLines().size(), 1);
        QVERIFY(window.previewLogLines()[0].contains("Tarnwick-preview.dds"));
        QCOMPARE(form.previewImage.width, 64);
        QVERIFY(!form.lblUns->isVisibleTo(form.pnl1));
        QVERIFY(window.dialogs.messages.isEmpty());
        QVERIFY(window.dialogs.errors.isEmpty());

        std::filesystem::create_directory(missing);
        QVERIFY(window.show(stripes));
        QVERIFY(std::filesystem::exists(window.previewFile()));
        std::filesystem::remove_all(missing);
        QVERIFY(window.show(gradient));
        QCOMPARE(window.previewLogLines().size(), 2);
    }

    // One mouse click makes one preview, also when it makes its row current; the keyboard
    // previews the row it moves to.
    void mouseAndKeyboard() {
        PreviewWindow window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableView* view = form.SG->view();
        const auto centreOf = [&](int row) {
            return view->visualRect(view->model()->index(row - form.SG->fixedRows(), 1)).center();
        };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(stripes));
        QVERIFY(window.settle());
        QCOMPARE(window.disk.previewWrites, 1);
        QCOMPARE(form.previewImage.width, 8);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(stripes));
        QVERIFY(window.settle());
        QCOMPARE(window.disk.previewWrites, 2);
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(window.settle());
        QCOMPARE(form.SG->row(), int(gradient));
        QCOMPARE(window.disk.previewWrites, 3);
        QCOMPARE(form.previewImage.width, 64);
    }
};

QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
