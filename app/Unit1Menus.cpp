// The context menu of the object list and the window menu with the version history.
#include "Unit1.h"

#include "GridRow.h"
#include "VersionHistory.h"

#include "assets/AssetsErrors.h"
#include "assets/ClassIds.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
}

QAction* separator(QMenu* menu, const char* name) {
    QAction* item = menu->addSeparator();
    item->setObjectName(name);
    return item;
}

} // namespace

void TForm1::createPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    ExtractThisFile1 = menuItem(PopupMenu1, "ExtractThisFile1", "Extract This File");
    ExtractThisFileResS1 =
        menuItem(PopupMenu1, "ExtractThisFileResS1", "Extract This File from resS-file");
    ExtractThisFileResS1->setVisible(false);
    N1 = separator(PopupMenu1, "N1");
    ImportThisFile1 = menuItem(PopupMenu1, "ImportThisFile1", "Import This File from DDS");
    ImportThisFile1->setVisible(false);
    ImportThisFilefromLANG1 =
        menuItem(PopupMenu1, "ImportThisFilefromLANG1", "Import This File from original-format");
    N2 = separator(PopupMenu1, "N2");
    SaveFileListinfilelisttxt1 =
        menuItem(PopupMenu1, "SaveFileListinfilelisttxt1", "Save FileList in *.filelist.txt");
}

// Captions follow the number of selected rows; the items shown follow the current row: a row of an
// older file whose data lies in the .resS file offers only its own extraction, and only textures
// offer the DDS import. A row read through its model (a player file of Unity 5.5 on, a bundle's
// part) is extracted and imported through its entry wherever its data lies.
void TForm1::SG1ContextPopup(const QPoint& globalPos) {
    const GridRange selected = SG->selection();
    const bool severalRows = selected.bottom > selected.top;
    ExtractThisFile1->setText(severalRows ? "Extract This Files" : "Extract This File");
    ImportThisFile1->setText(severalRows ? "Import This Files from DDS"
                                         : "Import This File from DDS");

    const int row = SG->row();
    const bool inResS = SG->cell(tarnwick::colOffset, row).starts_with('r');
    const bool throughEntry = !inResS || assetsModel || rowOfModelPart(row);
    ExtractThisFileResS1->setVisible(inResS);
    ExtractThisFile1->setVisible(throughEntry);
    ImportThisFilefromLANG1->setVisible(throughEntry);
    ImportThisFile1->setVisible(throughEntry && rowHoldsTexture(row));
    PopupMenu1->popup(globalPos);
}

// Whether the row belongs to a container part read through its model.
bool TForm1::rowOfModelPart(int row) const {
    try {
        return tarnwick::partEntryOfRow(assetsStream, listing,
                                        GridRow(*SG, row).fields().entryNumber())
            .has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// An empty or unreadable TYPE cell is simply not a texture.
bool TForm1::rowHoldsTexture(int row) const {
    try {
        return GridRow(*SG, row).fields().classId() == tarnwick::ClassId::texture2D;
    } catch (const tarnwick::CellTextError&) {
        return false;
    }
}

// Where the window manager owns the system menu (X11, Wayland), the history is offered by a
// window menu of our own: a right click on the window outside the list, or Alt+Space. On Windows
// it goes into the system menu itself, after a separator. F1 shows it everywhere, as the hint at
// the bottom of the window says.
void TForm1::createWindowMenu() {
    windowMenu = new QMenu(this);
    windowMenu->setObjectName("windowMenu");
    historyItem = menuItem(windowMenu, "historyItem", historyCaption);
    historyItem->setShortcut(QKeySequence(Qt::Key_F1));
    historyItem->setShortcutContext(Qt::WindowShortcut);
    addAction(historyItem); // F1 works without the menu shown
    connect(historyItem, &QAction::triggered, this, &TForm1::showVersionHistory);
#ifdef Q_OS_WIN
    const HMENU systemMenu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(systemMenu, MF_STRING, static_cast<UINT_PTR>(historyCommand),
                reinterpret_cast<LPCWSTR>(historyCaption.utf16()));
#else
    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(altSpace, &QShortcut::activated, this,
            [this] { windowMenu->popup(mapToGlobal(QPoint(0, 0))); });
#endif
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
#ifdef Q_OS_WIN
    QWidget::contextMenuEvent(event);
#else
    windowMenu->popup(event->globalPos());
    event->accept();
#endif
}

#ifdef Q_OS_WIN
// Command 1025 of the system menu shows the history; every other command is the system's.
bool TForm1::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && msg->wParam == static_cast<WPARAM>(historyCommand)) {
        if (historyItem->isEnabled())
            showVersionHistory();
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

void TForm1::showVersionHistory() {
    dialogs.message(this, versionHistory());
}
