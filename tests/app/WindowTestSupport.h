#pragma once

// Shared by the window tests: dialogs answered in code, fixture files in a temporary folder, and a
// window to drive.
#include "Dialogs.h"
#include "Unit1.h"

#include "assets/FileSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <optional>
#include <span>

// Answers every dialog from queues filled by the test and records what was shown. A dialog with
// no answer queued counts as cancelled (or No).
class ScriptedDialogs : public Dialogs {
  public:
    struct FileQuestion {
        QString title;
        QStringList filters;
        QString folder;
    };

    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<bool> yesNoAnswers;

    std::vector<FileQuestion> openQuestions;
    std::vector<FileQuestion> saveQuestions;
    QStringList questions;
    QStringList messages;
    QStringList errors;
    QStringList problemDetails;

    std::optional<QString> openFile(QWidget*, const QString& title, const QStringList& filters,
                                    const QString& folder) override {
        openQuestions.push_back({title, filters, folder});
        return next(openAnswers);
    }
    std::optional<QString> saveFile(QWidget*, const QString& title, const QStringList& filters,
                                    const QString& folder) override {
        saveQuestions.push_back({title, filters, folder});
        return next(saveAnswers);
    }
    void message(QWidget*, const QString& text) override { messages << text; }
    bool askYesNo(QWidget*, const QString& caption, const QString& text, bool) override {
        questions << caption + "|" + text;
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void error(QWidget*, const QString& text) override { errors << text; }
    // Recorded as an error, with its details beside it.
    void problems(QWidget*, const QString& text, const QString& details) override {
        errors << text;
        problemDetails << details;
    }

  private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A window with scripted dialogs, the real disk and a temporary folder for fixture files.
struct WindowUnderTest {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    tarnwick::RealFileSystem disk;
    TForm1 form{dialogs, disk};

    QString write(const QString& name, std::span<const uint8_t> bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
            qFatal("cannot write the fixture %s", qPrintable(path));
        return path;
    }

    // A click on "Open Assets-file" with the dialog answering `path`.
    void open(const QString& path) {
        dialogs.openAnswers.push_back(path);
        form.Button1->click();
    }

    QString cell(int column, int row) const {
        return QString::fromStdString(form.SG->cell(column, row));
    }
    QStringList log() const { return form.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts); }
};
