// The window after opening a fixture, drawn offscreen and saved as tarnwick-window.png in the
// temporary folder, so it can be looked at.
#include "WindowTestSupport.h"

#include "fixtures/AssetsBuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>

using namespace tarnwick::fixtures;

class WindowScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void openedFixture() {
        // A texture of 64 bytes of one repeated value, so the fixture lists a texture entry with a
        // payload.
        TextureSpec dxt5;
        dxt5.format = 12;
        dxt5.pixels.assign(64, 0x11);
        // The six objects added here plus the 30 in the loop make 36 entries, which the "Files:
        // 36" caption checks.
        AssetsBuilder builder(9, "4.6.1f1");
        builder.add(1, std::vector<uint8_t>(12, 0), 17)
            .add(28, texture("Logo", dxt5))
            .add(49, textAsset("Intro", "<con x"))
            .add(83, audioInResS("Theme", 14, 5000, 1234))
            .add(21, namedObject("Atlas:1", std::vector<uint8_t>(4, 0)))
            .add(128, namedObject("Arial", std::vector<uint8_t>(40, 0)));
        for (int i = 0; i < 30; ++i)
            builder.add(114,
                        namedObject("Behaviour" + std::to_string(i), std::vector<uint8_t>(8, 0)));
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        window.open(window.write("level0.assets", builder.build().bytes));
        // A first grab paints the window, so the grid's columns can widen to their texts before
        // the real shot.
        form.grab();
        QTRY_VERIFY(form.SG->colWidth(1) > 100);
        // The short wait lets pending layout and repaint events run.
        QTest::qWait(50);
        const QImage shot = form.grab().toImage();
        const QString path = QDir::temp().filePath("tarnwick-window.png");
        QVERIFY(shot.save(path));
        // The image is measured in device pixels, so the window size is scaled by the image's
        // pixel ratio.
        QCOMPARE(shot.size(), QSize(713, 721) * shot.devicePixelRatio());
        QCOMPARE(shot.pixelColor(700, 300), QColor(0xA6, 0xCA, 0xF0));
        // A point inside the File Info box, 40 right and 30 down from its centre, must show the
        // box's own background, not the window's.
        QCOMPARE(shot.pixelColor(form.PDJXPGroupBox1->geometry().center() + QPoint(40, 30)),
                 QColor(0xFF, 0xFB, 0xF0));
        QVERIFY(form.SG->colWidth(4) > 100);
        QCOMPARE(form.Label5->text(), QString("Files: 36"));
        qInfo("window drawn to %s", qPrintable(path));
    }

    // An extensionless bundle is opened by its signature, and the File Info box shows its
    // longest caption whole.
    void openedBundle() {
        // The bundle is read from the folder that TARNWICK_REALFILES names.
        QFile file(QString(TARNWICK_REALFILES) +
                   "/modern/bundles/unity2019.4_lz4hc_sprites.bundle");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const std::vector<uint8_t> bundle(bytes.begin(), bytes.end());
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Written under a name without an extension, so only its content can tell how to open it.
        window.open(window.write("CAB-0123456789abcdef", bundle));
        // The File Size line shows the file's byte count followed by the format read from the
        // file.
        QCOMPARE(form.Label2->text(), QString("File Size: %1 (UnityFS, LZ4HC)").arg(bundle.size()));
        QTest::qWait(50);
        const QImage shot = form.grab().toImage();
        const QString path = QDir::temp().filePath("tarnwick-bundle-window.png");
        QVERIFY(shot.save(path));
        qInfo("window drawn to %s", qPrintable(path));
    }
};

QTEST_MAIN(WindowScreenshotTest)
#include "WindowScreenshotTest.moc"
