#include "Unit1.h"

#include "QtPaths.h"
#include "assets/PrintableText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int startWidth = 713;
constexpr int startHeight = 721;
// The list as wide as the row of buttons above it, and some rows high, with every control in its
// own place.
constexpr int leastWidth = 713;
constexpr int leastHeight = 540;

// Disabled captions stay readable on the window's blue, the cream of the group boxes and the
// buttons: a grey of at least 4 : 1 contrast against each.
const QColor disabledText(0x50, 0x5A, 0x66);

} // namespace

TForm1::TForm1(Dialogs& dialogs, tarnwick::FileSystem& disk, QWidget* parent)
    : QWidget(parent), dialogs(dialogs), disk(disk) {
    setObjectName("Form1");
    setWindowTitle("Tarnwick v1.5 test [02.09.2015]");
    setFont(QFont(QStringList{"MS Sans Serif", "DejaVu Sans Condensed", "DejaVu Sans"}, 8));
    QPalette skyBlue = palette();
    skyBlue.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        skyBlue.setColor(QPalette::Disabled, role, disabledText);
    setPalette(skyBlue);
    setAutoFillBackground(true);
    createControls();
    createGroupBoxes();
    createPopupMenu();
    createWindowMenu();
    connectExportAndImportCommands();
    connectPreview();
    followLogAtTheBottom();
    orderTabStops();
    Button1->setFocus();
    appFolder = toPath(QCoreApplication::applicationDirPath()) / "";

    setMinimumSize(leastWidth, leastHeight);
    resize(startWidth, startHeight);
    FormResize();
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() = default;

TForm1::CommandHold::CommandHold(TForm1& form) : form_(form) {
    for (QWidget* control :
         {static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Button2),
          static_cast<QWidget*>(form.Button3), static_cast<QWidget*>(form.cbCompression),
          static_cast<QWidget*>(form.PDJXPButton1), static_cast<QWidget*>(form.SG)}) {
        widgets_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    actions_.emplace_back(form.historyItem, form.historyItem->isEnabled());
    form.historyItem->setEnabled(false);
    form.commandRunning_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TForm1::CommandHold::~CommandHold() {
    QApplication::restoreOverrideCursor();
    for (const auto& [control, enabled] : widgets_)
        if (control)
            control->setEnabled(enabled);
    for (const auto& [action, enabled] : actions_)
        if (action)
            action->setEnabled(enabled);
    form_.commandRunning_ = false;
    if (form_.closeRequested_)
        QMetaObject::invokeMethod(&form_, &QWidget::close, Qt::QueuedConnection);
}

// W and H are the window's size as the program sets it, that is its client area: the frame
// around it belongs to the window manager and differs between systems. At the start size the
// rules give exactly the bounds the controls are created with.
void TForm1::FormResize() {
    // A window made smaller than its least size by other means (no window manager to keep the
    // size hints) clips the controls rather than laying them over each other.
    const int w = std::max(width(), minimumWidth());
    const int h = std::max(height(), minimumHeight());
    SG->resize(w - 192, h - 352);
    Memo1->setGeometry(Memo1->x(), h - 257, w - 192, Memo1->height());
    for (QWidget* control :
         {static_cast<QWidget*>(PDJXPGroupBox1), static_cast<QWidget*>(chk1),
          static_cast<QWidget*>(rb1), static_cast<QWidget*>(grp1), static_cast<QWidget*>(chk2)})
        control->move(w - 169, control->y());
    rb2->move(w - 113, rb2->y());
    for (QWidget* option : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                            static_cast<QWidget*>(chk3)})
        option->move(option->x(), h - 277);
    PDJXPButton1->move(PDJXPButton1->x(), h - 81);
    lblHistory->move(w - 169, PDJXPButton1->geometry().center().y() - lblHistory->height() / 2);
    PB->setGeometry(0, h - PB->height(), w, PB->height());
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

// A close while a command lets the window handle events waits for that command to stop, which it
// does at its next look at closeRequested_; the loaded file is released with the window.
void TForm1::closeEvent(QCloseEvent* event) {
    if (commandRunning_) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    closeRequested_ = false;
    assetsStream.clear();
    assetsStream.shrink_to_fit();
    event->accept();
}

void TForm1::chk1Click() {
    rb1->setEnabled(chk1->isChecked());
    rb2->setEnabled(chk1->isChecked());
}

void TForm1::addLogLine(std::string_view line) {
    const std::string shown = tarnwick::printableText(line);
    Memo1->appendPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
}

// The log follows its new lines while it is scrolled to the bottom, as a terminal does, also when
// a resize wraps its lines anew; scrolled up, it stays where the user put it.
void TForm1::followLogAtTheBottom() {
    QScrollBar* bar = Memo1->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { logFollows_ = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (logFollows_)
            bar->setValue(maximum);
    });
}

void TForm1::showFailure(const FailureMessage& failure) {
    if (failure.box == MessageBoxKind::plain)
        dialogs.message(this, failure.text);
    else
        dialogs.error(this, failure.text);
}

void TForm1::showFailure(const std::exception& failure) {
    showFailure(failureMessageOf(failure));
}

void TForm1::setLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
    if (label == Label2)
        fitFileInfoBox();
}
