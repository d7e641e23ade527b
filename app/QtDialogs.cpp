/*
 * Implements the dialog interface with Qt's file dialogs and message boxes. Filters are turned
 * into Qt's filter string, and an empty chosen name is reported as a cancel. Every box except the
 * Yes/No question uses the application title as its caption.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// Qt reads a filter as a file pattern; "*.*" means every file, with or without an extension.
QString nameFilters(const QStringList& filters) {
    // Example: the filters "*.assets" and "*.*" become "*.assets;;*.* (*)". The pattern "*" also
    // matches names that have no dot.
    QStringList qtFilters;
    for (const QString& filter : filters)
        qtFilters << (filter == "*.*" ? QStringLiteral("*.* (*)") : filter);
    return qtFilters.join(";;");
}

std::optional<QString> chosen(const QString& fileName) {
    // Qt's file dialogs return an empty name when the user cancels.
    if (fileName.isEmpty())
        return std::nullopt;
    return fileName;
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, applicationTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title,
                                           const QStringList& filters, const QString& folder) {
    return chosen(QFileDialog::getOpenFileName(parent, title, folder, nameFilters(filters)));
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const QString& title,
                                           const QStringList& filters, const QString& folder) {
    // With this option the save dialog asks no overwrite question itself, so an existing file can
    // be chosen without a prompt.
    return chosen(QFileDialog::getSaveFileName(parent, title, folder, nameFilters(filters), nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

void QtDialogs::message(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::NoIcon, text);
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text,
                         bool defaultNo) {
    // Unlike the other boxes, the caption here comes from the caller instead of the application
    // title.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::error(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Critical, text);
}

void QtDialogs::problems(QWidget* parent, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Critical, applicationTitle, text, QMessageBox::Ok, parent);
    // With empty details, Qt's message box shows no button for details.
    box.setDetailedText(details);
    box.exec();
}
