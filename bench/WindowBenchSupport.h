#pragma once

// What the window benchmarks share: a Qt application on the offscreen platform and dialogs that
// answer the open dialog with a given file.
#include "Dialogs.h"

#include <QApplication>

#include <optional>
#include <utility>

namespace tarnwick::bench {

// The application the window needs, on the offscreen platform, made once for the whole run.
inline QApplication& offscreenApplication() {
    static int argc = 1;
    static char name[] = "tarnwick_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// Answers the open dialog with one file; nothing else is asked.
class OpenAnswer : public Dialogs {
  public:
    explicit OpenAnswer(QString path) : path_(std::move(path)) {}
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&,
                                    const QString&) override {
        return path_;
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QStringList&,
                                    const QString&) override {
        return {};
    }
    void message(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&, bool) override { return false; }
    void error(QWidget*, const QString&) override {}

  private:
    QString path_;
};

} // namespace tarnwick::bench
