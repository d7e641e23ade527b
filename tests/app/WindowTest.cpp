// The window at start: controls, captions, states, colours, bounds, captions that fit, readable
// disabled captions, the resize rules and the least size, Tab order and keys on buttons, the
// enabling rule of "Manual DDS reverse" and the version history.
#include "WindowTestSupport.h"

#include "VersionHistory.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The window's background and the background of its boxes. skyBlue is also the backdrop in the
// contrast check of the radio buttons.
const QColor skyBlue(0xA6, 0xCA, 0xF0);
const QColor cream(0xFF, 0xFB, 0xF0);

// Relative luminance: each channel from 0 to 1 is made linear (divided by 12.92 up to 0.03928,
// otherwise ((c + 0.055) / 1.055) raised to 2.4) and then weighted, green counting most. White
// gives 1 and black 0.
double luminance(QColor colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The lighter luminance over the darker, each plus 0.05, so the ratio runs from 1 for equal
// colours to 21 for black on white: (1 + 0.05) / (0 + 0.05) = 21.
double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The darkest pixel of the area, the caption's ink where the area holds only text and background.
QColor darkest(const QImage& image, QRect area) {
    // Starts from white, so an empty area, or one with no pixel darker than white, gives white.
    QColor found = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (luminance(image.pixelColor(x, y)) < luminance(found))
                found = image.pixelColor(x, y);
    return found;
}

// The controls a user sees directly in `parent`.
QList<QWidget*> shownChildren(QWidget* parent) {
    QList<QWidget*> shown;
    // Only direct children that are visible and not windows of their own, such as popups.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            shown << child;
    return shown;
}

// Focus after each of `presses` presses of Tab (or Shift+Tab) from the focused control.
QStringList tabStops(int presses, Qt::KeyboardModifiers modifiers = {}) {
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        // Each press goes to whatever has focus now, so the list follows the chain step by step. A
        // widget with no object name is listed by its class name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        const QWidget* focused = QApplication::focusWidget();
        names << (!focused                          ? QString("<none>")
                  : focused->objectName().isEmpty() ? focused->metaObject()->className()
                                                    : focused->objectName());
    }
    return names;
}

// The text a user reads on the control: a button's text, a label's text or a group box's title.
// Any other control gives an empty string.
QString captionOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    return {};
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QApplication::setApplicationName(applicationTitle); }

    void controlsAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds"); // width or height 0: not fixed by the window
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked"); // -1: not checkable
        QTest::addColumn<bool>("shown");
        // Each data row is named after its control. `shown` defaults to true; only lblUns and
        // Memo2 start hidden.
        const auto row = [](const char* name, QRect bounds, const char* caption, bool enabled,
                            int checked, bool shown = true) {
            QTest::newRow(name) << QString(name) << bounds << QString::fromUtf8(caption) << enabled
                                << checked << shown;
        };
        // Positions are relative to each control's parent, which is why controls inside boxes have
        // small coordinates such as (8, 16).
        row("Label1", {16, 8, 0, 0}, "Opened File: <none>", true, -1);
        row("Button1", {16, 32, 113, 25}, "Open Assets-file", true, -1);
        row("Button2", {224, 32, 75, 25}, "Extract All", false, -1);
        row("Button3", {424, 32, 113, 25}, "Save as Assets-file", false, -1);
        row("SG", {16, 72, 521, 369}, "", false, -1);
        row("PDJXPGroupBox1", {544, 72, 137, 89}, "File Info", true, -1);
        row("Label2", {8, 16, 0, 0}, "File Size:", true, -1);
        row("Label3", {8, 32, 0, 0}, "BIAS:", true, -1);
        row("Label4", {8, 48, 0, 0}, "Version: ", true, -1);
        row("Label5", {8, 64, 0, 0}, "Files: ", true, -1);
        row("chk1", {544, 168, 121, 16}, "Manual DDS reverse", true, 0);
        // rb1 and rb2 start disabled, with rb2 checked, while chk1 is unchecked;
        // manualReverseEnablesBothChoices checks how this changes.
        row("rb1", {544, 184, 49, 17}, "On", false, 0);
        row("rb2", {600, 184, 49, 17}, "Off", false, 1);
        row("chk2", {544, 208, 89, 17}, "Fix Import (test)", true, 1);
        // Beside "TEX to DDS test version", which takes 144 pixels in the test's font.
        row("chk3", {296, 444, 57, 17}, "Font-fix", true, 1);
        row("grp1", {544, 232, 145, 209}, "DDS preview", true, -1);
        row("pdjxpchckbx1", {8, 16, 0, 0}, "Enabled", true, 0);
        row("pdjxpchckbx2", {8, 32, 0, 0}, "Flip", true, 1);
        row("rb3", {8, 48, 0, 0}, "White", true, 1);
        row("rb4", {72, 48, 0, 0}, "Black", true, 0);
        row("pnl1", {2, 62, 141, 145}, "", true, -1);
        row("pb1", {1, 1, 139, 143}, "", true, -1);
        row("lblUns", {32, 68, 0, 0}, "UNSUPPORTED", true, -1, false);
        row("CheckBox1", {16, 444, 121, 17}, "Convert TEX to DDS", true, 1);
        row("CheckBox2", {144, 444, 137, 17}, "TEX to DDS test version", true, 1);
        row("Memo1", {16, 464, 521, 176}, "", true, -1);
        row("Memo2", {472, 464, 209, 177}, "", true, -1, false);
        row("PDJXPButton1", {16, 640, 75, 25}, "TEX to DDS", true, -1);
        row("PB", {0, 704, 713, 17}, "", true, -1);
        row("lblHistory", {544, 646, 0, 0}, "F1: version history", true, -1);
    }

    void controlsAtStart() {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(int, checked);
        QFETCH(bool, shown);
        WindowUnderTest window;
        window.form.show();
        // findChild searches all descendants, so controls inside the group boxes are found too.
        const QWidget* control = window.form.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->pos(), bounds.topLeft());
        // A caption wider than the bounds in the window's font widens its control.
        const int captionWidth =
            qobject_cast<const QAbstractButton*>(control) ? control->sizeHint().width() : 0;
        // A width of 0 marks controls whose size the window leaves to them, so only their position
        // is compared.
        if (bounds.width() > 0)
            QCOMPARE(control->size(),
                     QSize(std::max(bounds.width(), captionWidth), bounds.height()));
        QCOMPARE(captionOf(control), caption);
        QCOMPARE(control->isEnabled(), enabled);
        // A value of -1 skips the check for controls that cannot be checked.
        if (const auto* box = qobject_cast<const QAbstractButton*>(control); box && checked >= 0)
            QCOMPARE(box->isChecked(), checked == 1);
        QCOMPARE(control->isVisible(), shown);
    }

    void windowAtStart() {
        WindowUnderTest window;
        TForm1& form = window.form;
        QCOMPARE(form.objectName(), QString("Form1"));
        QCOMPARE(form.windowTitle(), QString("Tarnwick v1.5 test [02.09.2015]"));
        QCOMPARE(form.size(), QSize(713, 721));
        QCOMPARE(form.palette().color(QPalette::Window), skyBlue);
        QCOMPARE(form.PDJXPGroupBox1->palette().color(QPalette::Window), cream);
        QCOMPARE(form.grp1->palette().color(QPalette::Window), cream);
        QCOMPARE(form.pb1->palette().color(QPalette::Window), cream);
        QCOMPARE(form.font().pointSize(), 8);
        // The grid starts with the header row and one empty row, 8 columns wide, with column 0 at
        // 40 and the rest at 20.
        QCOMPARE(form.SG->rowCount(), 2);
        QCOMPARE(form.SG->fixedRows(), 1);
        QCOMPARE(form.SG->columnCount(), 8);
        QCOMPARE(form.SG->colWidth(0), 40);
        for (int column = 1; column < 8; ++column)
            QCOMPARE(form.SG->colWidth(column), 20);
        QCOMPARE(form.PB->value(), 0);
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        // appFolder is the application's folder ending in a slash, so a file name can be appended
        // directly.
        QVERIFY(form.appFolder.string().ends_with('/'));
        QCOMPARE(QString::fromStdString(form.appFolder.string()),
                 QApplication::applicationDirPath() + "/");
    }

    // At the start size the rules give the bounds the controls start with; at 913 x 821 they give
    // the figures below. Every other control keeps its place, and PB follows the bottom edge.
    void resizeLayout_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QRect>("log");
        QTest::addColumn<int>("rightColumn");
        QTest::addColumn<int>("rb2Left");
        QTest::addColumn<int>("optionsTop");
        QTest::addColumn<int>("texButtonTop");
        // At the start size the figures equal the controlsAtStart bounds. At 913 x 821, 200 wider
        // and 100 taller, the grid and log grow 200 wider and the grid 100 taller. The right
        // column and rb2 move 200 right, and the options row, the log and the TEX button move 100
        // down.
        QTest::newRow("start") << QSize(713, 721) << QRect(16, 72, 521, 369)
                               << QRect(16, 464, 521, 176) << 544 << 600 << 444 << 640;
        QTest::newRow("913x821") << QSize(913, 821) << QRect(16, 72, 721, 469)
                                 << QRect(16, 564, 721, 176) << 744 << 800 << 544 << 740;
    }

    void resizeLayout() {
        QFETCH(QSize, size);
        QFETCH(QRect, grid);
        QFETCH(QRect, log);
        QFETCH(int, rightColumn);
        QFETCH(int, rb2Left);
        QFETCH(int, optionsTop);
        QFETCH(int, texButtonTop);
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        form.resize(size);
        // QTRY waits until the resize has been laid out.
        QTRY_COMPARE(form.SG->geometry(), grid);
        QCOMPARE(form.Memo1->geometry(), log);
        for (QWidget* control :
             {static_cast<QWidget*>(form.PDJXPGroupBox1), static_cast<QWidget*>(form.chk1),
              static_cast<QWidget*>(form.rb1), static_cast<QWidget*>(form.grp1),
              static_cast<QWidget*>(form.chk2)})
            QCOMPARE(control->x(), rightColumn);
        QCOMPARE(form.PDJXPGroupBox1->y(), 72);
        QCOMPARE(form.grp1->y(), 232);
        QCOMPARE(form.rb2->pos(), QPoint(rb2Left, 184));
        QCOMPARE(form.chk3->pos(), QPoint(296, optionsTop));
        QCOMPARE(form.lblHistory->x(), rightColumn);
        // lblHistory's centre is level with the centre of the 25-high TEX button, 12 pixels below
        // the button's top.
        QCOMPARE(form.lblHistory->geometry().center().y(), texButtonTop + 12);
        QCOMPARE(form.CheckBox1->pos(), QPoint(16, optionsTop));
        QCOMPARE(form.CheckBox2->pos(), QPoint(144, optionsTop));
        QCOMPARE(form.PDJXPButton1->pos(), QPoint(16, texButtonTop));
        // Button3 and Memo2 keep their start bounds at either size.
        QCOMPARE(form.Button3->geometry(), QRect(424, 32, 113, 25));
        QCOMPARE(form.Memo2->geometry(), QRect(472, 464, 209, 177));
        // PB spans the full width, 17 high, along the bottom edge.
        QCOMPARE(form.PB->geometry(), QRect(0, size.height() - 17, size.width(), 17));
    }

    // Every caption fits its control in the window's font, whatever state the control is in.
    void captionsFitTheirControls() {
        WindowUnderTest window;
        window.form.show();
        int checked = 0;
        // Every button with a caption, including those inside the boxes.
        for (const QAbstractButton* control : window.form.findChildren<QAbstractButton*>()) {
            if (control->text().isEmpty())
                continue;
            ++checked;
            QVERIFY2(control->sizeHint().width() <= control->width(),
                     qPrintable(QString("%1: %2 > %3")
                                    .arg(control->objectName())
                                    .arg(control->sizeHint().width())
                                    .arg(control->width())));
        }
        // Requiring at least 19 checked buttons keeps the loop from passing after finding too few
        // of them.
        QVERIFY(checked >= 19);
        for (const QGroupBox* box : window.form.findChildren<QGroupBox*>())
            QVERIFY(box->fontMetrics().horizontalAdvance(box->title()) + 20 <= box->width());
    }

    // At the start size and at the least size no two controls a user sees share a pixel.
    void controlsDoNotOverlap_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("start") << QSize(713, 721);
        // 713 x 540 is the least size. Asking for 450 x 380 must give that least size instead, as
        // expandedTo computes.
        QTest::newRow("least") << QSize(713, 540);
        QTest::newRow("asked smaller") << QSize(450, 380);
    }

    void controlsDoNotOverlap() {
        QFETCH(QSize, size);
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        form.resize(size);
        QTRY_COMPARE(form.size(), size.expandedTo(QSize(713, 540)));
        for (QWidget* parent :
             {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.PDJXPGroupBox1),
              static_cast<QWidget*>(form.grp1)}) {
            const QList<QWidget*> shown = shownChildren(parent);
            // Each parent must have at least 4 shown controls. Each control must lie inside its
            // parent and share no pixel with any other.
            QVERIFY(shown.size() >= 4);
            for (qsizetype i = 0; i < shown.size(); ++i) {
                QVERIFY2(parent->rect().contains(shown[i]->geometry()),
                         qPrintable(shown[i]->objectName()));
                for (qsizetype j = i + 1; j < shown.size(); ++j)
                    QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                             qPrintable(shown[i]->objectName() + " and " + shown[j]->objectName()));
            }
        }
    }

    void leastSize() {
        WindowUnderTest window;
        // The least size equals the "least" row of controlsDoNotOverlap, while the start size is
        // taller.
        QCOMPARE(window.form.minimumSize(), QSize(713, 540));
        QCOMPARE(window.form.size(), QSize(713, 721));
    }

    // The disabled "On" and "Off" and a disabled button: their captions are drawn at a contrast of
    // at least 3 : 1 to what lies behind them.
    void disabledCaptionsAreReadable() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.rb1->isEnabled());
        for (QRadioButton* choice : {form.rb1, form.rb2}) {
            QStyleOptionButton option;
            option.initFrom(choice);
            option.text = choice->text();
            // The caption area comes from the style's rectangle for a radio button's contents,
            // clipped to the grabbed image.
            const QRect text =
                choice->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, choice);
            const QImage drawn = choice->grab().toImage();
            const QColor ink = darkest(drawn, text.intersected(drawn.rect()));
            QVERIFY2(contrast(ink, skyBlue) >= 3.0,
                     qPrintable(QString("%1: %2").arg(choice->text()).arg(contrast(ink, skyBlue))));
        }
        QVERIFY(!form.Button3->isEnabled());
        const QImage button = form.Button3->grab().toImage();
        // The button face is sampled 4 pixels in from the left at mid-height. The ink is searched
        // 8 pixels in from each side and 6 from top and bottom, leaving the border out.
        const QColor face = button.pixelColor(4, button.height() / 2);
        const QColor ink = darkest(button, button.rect().adjusted(8, 6, -8, -6));
        QVERIFY2(contrast(ink, face) >= 3.0, qPrintable(QString::number(contrast(ink, face))));
    }

    // Tab goes down the left-hand column, through the list and its search bar, then down the
    // right-hand column, skipping what is disabled and entering each choice of radio buttons once;
    // Shift+Tab goes back.
    void tabOrder() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Button1 has the focus when the window first becomes active.
        QCOMPARE(QApplication::focusWidget(), form.Button1);
        // Before a file is opened, Tab skips the disabled Button2, Button3, grid, rb1 and rb2. It
        // enters only rb3, the checked one of rb3 and rb4, and wraps from rb3 to Button1, so 15
        // presses cover the whole cycle and go round again.
        QCOMPARE(tabStops(15),
                 (QStringList{"CheckBox1", "CheckBox2", "chk3", "Memo1", "PDJXPButton1", "chk1",
                              "chk2", "pdjxpchckbx1", "pdjxpchckbx2", "rb3", "Button1", "CheckBox1",
                              "CheckBox2", "chk3", "Memo1"}));

        // Opening 64 zero bytes enables Button2 and the grid. Button3 and chk1 are turned on by
        // hand, so every stop appears.
        window.open(window.write("a.assets", std::vector<uint8_t>(64, 0)));
        form.Button3->setEnabled(true);
        form.chk1->setChecked(true);
        form.Button1->setFocus();
        // rb2 is the checked one of rb1 and rb2, so only it is entered. The grid contributes its
        // cell view and the search bar's four controls.
        const QStringList forward{"Button2",      "Button3",      "gridView",     "searchEdit",
                                  "findNext",     "findPrevious", "highlightBox", "matchCaseBox",
                                  "CheckBox1",    "CheckBox2",    "chk3",         "Memo1",
                                  "PDJXPButton1", "chk1",         "rb2",          "chk2",
                                  "pdjxpchckbx1", "pdjxpchckbx2", "rb3",          "Button1"};
        QCOMPARE(tabStops(static_cast<int>(forward.size())), forward);
        // Shift+Tab from Button1 visits the same stops in reverse: the forward list without its
        // last entry, reversed, then Button1 again.
        QStringList backward(forward.rbegin() + 1, forward.rend());
        backward << "Button1";
        QCOMPARE(tabStops(static_cast<int>(backward.size()), Qt::ShiftModifier), backward);
    }

    // Enter, Return and Space press the focused button: "TEX to DDS" asks for its file each time.
    void keysPressTheFocusedButton() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.PDJXPButton1->setFocus();
        // Each of the three keys presses the button. Each press adds one open-file question to
        // dialogs.openQuestions in place of a real dialog.
        QTest::keyClick(form.PDJXPButton1, Qt::Key_Return);
        QTest::keyClick(form.PDJXPButton1, Qt::Key_Enter);
        QTest::keyClick(form.PDJXPButton1, Qt::Key_Space);
        QCOMPARE(window.dialogs.openQuestions.size(), std::size_t(3));
        form.Button1->setFocus();
        // Return on Button1 asks for the assets file, the fourth question.
        QTest::keyClick(form.Button1, Qt::Key_Return);
        QCOMPARE(window.dialogs.openQuestions.size(), std::size_t(4));
        QCOMPARE(window.dialogs.openQuestions[3].title, QString("Select assets-file"));
    }

    // F1 shows the history wherever the focus is, as the hint at the bottom says; the window
    // menu's item names the key.
    void historyByF1() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.lblHistory->isVisible());
        QVERIFY(form.lblHistory->text().contains("F1"));
        QCOMPARE(form.historyItem->shortcut(), QKeySequence(Qt::Key_F1));
        form.Memo1->setFocus();
        QTest::keyClick(form.Memo1, Qt::Key_F1);
        QCOMPARE(window.dialogs.messages, QStringList{versionHistory()});
        form.chk2->setFocus();
        QTest::keyClick(form.chk2, Qt::Key_F1);
        QCOMPARE(window.dialogs.messages.size(), 2);
        {
            // While a CommandHold on the form exists, F1 shows no message, so the count stays at 2
            // after the hold ends.
            const TForm1::CommandHold hold(form);
            QTest::keyClick(form.chk2, Qt::Key_F1);
        }
        QCOMPARE(window.dialogs.messages.size(), 2);
    }

    void manualReverseEnablesBothChoices() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        // Checking chk1 enables both choices, and rb2 stays checked from the start.
        QTest::mouseClick(form.chk1, Qt::LeftButton);
        QVERIFY(form.chk1->isChecked());
        QVERIFY(form.rb1->isEnabled());
        QVERIFY(form.rb2->isEnabled());
        QVERIFY(form.rb2->isChecked());
        // Picking rb1 and then unchecking chk1 disables both choices but keeps rb1 as the one
        // chosen.
        QTest::mouseClick(form.rb1, Qt::LeftButton);
        QTest::mouseClick(form.chk1, Qt::LeftButton);
        QVERIFY(!form.rb1->isEnabled());
        QVERIFY(!form.rb2->isEnabled());
        QVERIFY(form.rb1->isChecked());
        QVERIFY(!form.rb2->isChecked());
    }

    void historyText() {
        const QString history = versionHistory();
        // The history must be between 1700 and 1820 characters long, in six releases separated by
        // blank lines, newest first.
        QVERIFY2(history.size() > 1700 && history.size() < 1820,
                 qPrintable(QString::number(history.size())));
        const QStringList releases = history.split("\n\n");
        QCOMPARE(releases.size(), 6);
        const char* versions[] = {"1.5", "1.4", "1.3", "1.2", "1.1", "1.0"};
        for (int i = 0; i < 6; ++i) {
            const QStringList lines = releases[i].split('\n');
            // Each release opens with a line naming its version, followed by " (" and ending in
            // ")", then at least one line starting with "* ".
            QVERIFY2(lines[0].contains(QString(versions[i]) + " ("), qPrintable(lines[0]));
            QVERIFY(lines[0].endsWith(')'));
            QVERIFY(lines.size() >= 2);
            for (int line = 1; line < lines.size(); ++line)
                QVERIFY2(lines[line].startsWith("* "), qPrintable(lines[line]));
        }
        QVERIFY(releases[0].contains("Unity 5"));
        QVERIFY(releases[1].contains("Tarnwick-preview.dds"));
        QCOMPARE(historyCaption, QString::fromUtf8("История версий (History versions)"));
        QCOMPARE(historyCommand, 1025);
    }

    // A right click on the window outside the list opens the window menu; its one item shows the
    // history in a plain message box.
    void historyFromTheWindowMenu() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        // A right click at (400, 10) lies above the grid, which starts at y = 72.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(400, 10),
                                form.mapToGlobal(QPoint(400, 10)));
        // Sent straight to the form, so no real mouse is needed.
        QApplication::sendEvent(&form, &click);
        QVERIFY(form.windowMenu->isVisible());
        const QList<QAction*> items = form.windowMenu->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->text(), historyCaption);
        items[0]->trigger();
        QCOMPARE(window.dialogs.messages, QStringList{versionHistory()});
        // Hides the menu so it does not stay open after the test.
        form.windowMenu->hide();
    }

    void altSpaceOpensTheWindowMenu() {
        WindowUnderTest window;
        TForm1& form = window.form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_Space, Qt::AltModifier);
        // QTRY because the menu may open only after the key event has been handled.
        QTRY_VERIFY(form.windowMenu->isVisible());
        form.windowMenu->hide();
    }

    // The real message boxes carry the application title as their caption.
    void messageBoxesAreCaptionedTarnwick() {
        QtDialogs dialogs;
        QString caption;
        QString text;
        // A zero-delay timer runs once the message box's own event loop has started. It reads the
        // box's caption and text, then accepts the box so that dialogs.message returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
        dialogs.message(nullptr, "DONE!");
        QCOMPARE(caption, QString("Tarnwick"));
        QCOMPARE(text, QString("DONE!"));
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
