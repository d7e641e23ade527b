// The window's controls with their names, captions, initial states, colours and bounds at the
// start size, and the order in which Tab goes through them. A control whose caption needs more
// room in the window's font than its bounds give is made wide enough for it.
#include "Unit1.h"

#include "GridSearchBar.h"
#include "XPGroupBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

namespace {

const QColor cream(0xFF, 0xFB, 0xF0);

template <class Control> Control* named(Control* control, const char* name) {
    control->setObjectName(name);
    return control;
}

void widenToCaption(QWidget* control) {
    control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
}

// Enter and Return press a focused button as Space does.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect bounds,
                    bool enabled) {
    auto* control = named(new QPushButton(caption, parent), name);
    control->setGeometry(bounds);
    widenToCaption(control);
    control->setEnabled(enabled);
    control->setAutoDefault(true);
    return control;
}

template <class Box>
Box* checkable(QWidget* parent, const char* name, const QString& caption, QRect bounds,
               bool checked) {
    auto* control = named(new Box(caption, parent), name);
    control->setGeometry(bounds);
    widenToCaption(control);
    control->setChecked(checked);
    return control;
}

// Radio buttons that exclude each other and only each other: Tab enters the choice at the checked
// one (later at the one last focused) and the arrow keys move within it.
void exclusiveChoice(QWidget* owner, std::initializer_list<QRadioButton*> choices) {
    auto* group = new QButtonGroup(owner);
    for (QRadioButton* choice : choices) {
        group->addButton(choice);
        if (!choice->isChecked())
            choice->setFocusPolicy(Qt::FocusPolicy(choice->focusPolicy() & ~Qt::TabFocus));
    }
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, QPoint at) {
    auto* control = named(new QLabel(caption, parent), name);
    control->move(at);
    control->adjustSize();
    return control;
}

void fillWith(QWidget* control, const QColor& colour) {
    QPalette filled = control->palette();
    filled.setColor(QPalette::Window, colour);
    control->setPalette(filled);
    control->setAutoFillBackground(true);
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, QRect bounds) {
    auto* control = named(new XPGroupBox(caption, parent), name);
    control->setGeometry(bounds);
    fillWith(control, cream);
    return control;
}

} // namespace

void TForm1::createControls() {
    Label1 = label(this, "Label1", "Opened File: <none>", {16, 8});
    Button1 = button(this, "Button1", "Open Assets-file", {16, 32, 113, 25}, true);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    Button2 = button(this, "Button2", "Extract All", {224, 32, 75, 25}, false);
    Button3 = button(this, "Button3", "Save as Assets-file", {424, 32, 113, 25}, false);

    SG = named(new StringGrid(tarnwick::columnCount, this), "SG");
    SG->setGeometry(16, 72, 521, 369);
    SG->setFont(QFont(QStringList{"Tahoma", "DejaVu Sans Condensed", "DejaVu Sans"}, 8));
    SG->setRowCount(2);
    SG->setFixedRows(1);
    SG->setEnabled(false);
    fillWith(SG, QApplication::palette().color(QPalette::Window)); // a grid, not the window's blue
    connect(SG, &StringGrid::contextPopup, this, &TForm1::SG1ContextPopup);

    // 16 pixels high, so that it ends above "On" and "Off" in the row below.
    chk1 = checkable<QCheckBox>(this, "chk1", "Manual DDS reverse", {544, 168, 121, 16}, false);
    rb1 = checkable<QRadioButton>(this, "rb1", "On", {544, 184, 49, 17}, false);
    rb2 = checkable<QRadioButton>(this, "rb2", "Off", {600, 184, 49, 17}, true);
    chk1Click();
    connect(chk1, &QCheckBox::toggled, this, &TForm1::chk1Click);
    exclusiveChoice(this, {rb1, rb2});
    chk2 = checkable<QCheckBox>(this, "chk2", "Fix Import (test)", {544, 208, 89, 17}, true);

    // "Font-fix" joins the other options of the extraction under the list: beside "Fix Import
    // (test)" the right-hand column has no room for both captions.
    CheckBox1 =
        checkable<QCheckBox>(this, "CheckBox1", "Convert TEX to DDS", {16, 444, 121, 17}, true);
    CheckBox2 = checkable<QCheckBox>(this, "CheckBox2", "TEX to DDS test version",
                                     {144, 444, 137, 17}, true);
    chk3 = checkable<QCheckBox>(this, "chk3", "Font-fix",
                                {CheckBox2->geometry().right() + 9, 444, 57, 17}, true);

    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setGeometry(16, 464, 521, 176);
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setGeometry(472, 464, 209, 177);
    Memo2->hide();

    PDJXPButton1 = button(this, "PDJXPButton1", "TEX to DDS", {16, 640, 75, 25}, true);
    PB = named(new QProgressBar(this), "PB");
    PB->setGeometry(0, 704, 713, 17);
    PB->setTextVisible(false);
    PB->setRange(0, 100);
    PB->setValue(0);

    lblHistory = label(this, "lblHistory", "F1: version history", {544, 646});
}

// Left column from top to bottom, the search bar with the list, then the right-hand column.
void TForm1::orderTabStops() {
    const QList<QWidget*> order{Button1,
                                Button2,
                                Button3,
                                SG->view(),
                                SG->searchBar()->searchEdit,
                                SG->searchBar()->findNext,
                                SG->searchBar()->findPrevious,
                                SG->searchBar()->highlightBox,
                                SG->searchBar()->matchCaseBox,
                                CheckBox1,
                                CheckBox2,
                                chk3,
                                Memo1,
                                PDJXPButton1,
                                chk1,
                                rb1,
                                rb2,
                                chk2,
                                pdjxpchckbx1,
                                pdjxpchckbx2,
                                rb3,
                                rb4};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

namespace {

// The File Info box and its four labels, one line each, as created.
constexpr QRect fileInfoBounds{544, 72, 137, 89};
constexpr int fileInfoLeft = 8;
constexpr int fileInfoFirstLine = 16;
constexpr int fileInfoLinePitch = 16;

} // namespace

void TForm1::createGroupBoxes() {
    PDJXPGroupBox1 = groupBox(this, "PDJXPGroupBox1", "File Info", fileInfoBounds);
    Label2 = label(PDJXPGroupBox1, "Label2", "File Size:", {fileInfoLeft, fileInfoFirstLine});
    Label3 = label(PDJXPGroupBox1, "Label3",
                   "BIAS:", {fileInfoLeft, fileInfoFirstLine + fileInfoLinePitch});
    Label4 = label(PDJXPGroupBox1, "Label4",
                   "Version: ", {fileInfoLeft, fileInfoFirstLine + 2 * fileInfoLinePitch});
    Label5 = label(PDJXPGroupBox1, "Label5",
                   "Files: ", {fileInfoLeft, fileInfoFirstLine + 3 * fileInfoLinePitch});

    grp1 = groupBox(this, "grp1", "DDS preview", {544, 232, 145, 209});
    pdjxpchckbx1 = checkable<QCheckBox>(grp1, "pdjxpchckbx1", "Enabled", {8, 16, 97, 16}, false);
    pdjxpchckbx2 = checkable<QCheckBox>(grp1, "pdjxpchckbx2", "Flip", {8, 32, 97, 16}, true);
    rb3 = checkable<QRadioButton>(grp1, "rb3", "White", {8, 48, 60, 14}, true);
    rb4 = checkable<QRadioButton>(grp1, "rb4", "Black", {72, 48, 60, 14}, false);
    exclusiveChoice(this, {rb3, rb4});

    // The preview panel fills the bottom of the group; the paint box fills the panel inside its
    // one-pixel bevel, with the "UNSUPPORTED" label in front of it.
    pnl1 = named(new QFrame(grp1), "pnl1");
    pnl1->setGeometry(2, 209 - 145 - 2, 141, 145);
    pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnl1->setLineWidth(1);
    pb1 = named(new PreviewPaintBox(pnl1), "pb1");
    pb1->setGeometry(1, 1, 139, 143);
    fillWith(pb1, cream);
    lblUns = label(pnl1, "lblUns", "UNSUPPORTED", {32, 68});
    lblUns->hide();
}

// The File Size caption of a container also names its kind and compression, which can make it
// wider than the File Info box. It then wraps within the box, and the box grows upwards by the
// lines added, so the other labels and every control around the box stay where they are.
void TForm1::fitFileInfoBox() {
    const int room = fileInfoBounds.width() - 2 * fileInfoLeft;
    Label2->setWordWrap(false);
    Label2->adjustSize();
    const bool wraps = Label2->width() > room;
    if (wraps) {
        Label2->setWordWrap(true);
        Label2->resize(room, Label2->heightForWidth(room));
    }
    const int added = wraps ? std::max(Label2->height() - Label3->height(), 0) : 0;
    PDJXPGroupBox1->setGeometry(PDJXPGroupBox1->x(), fileInfoBounds.y() - added,
                                fileInfoBounds.width(), fileInfoBounds.height() + added);
    int line = 1;
    for (QLabel* below : {Label3, Label4, Label5})
        below->move(fileInfoLeft, fileInfoFirstLine + line++ * fileInfoLinePitch + added);
}
