/*
 * Starts Qt and shows the main form, with the dialogs and real disk it works through, then returns
 * the event loop's result.
 */
#include "Dialogs.h"
#include "Unit1.h"

#include "assets/FileSystem.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(applicationTitle);
    QtDialogs dialogs;
    tarnwick::RealFileSystem disk;
    TForm1 Form1(dialogs, disk);
    Form1.show();
    return QApplication::exec();
}
