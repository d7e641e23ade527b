#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The application title: the task bar entry and the caption of every message box.
inline const QString applicationTitle = QStringLiteral("Tarnwick");

// Every question and message the window puts to the user goes through here, so that tests can
// answer them in code. Filters are given as the user sees them ("*.assets", "*.*").
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // The chosen existing file, or nothing when cancelled. The dialog starts in `folder` (the
    // current folder when empty). A filter is a pattern ("*.assets") or a named list of patterns
    // ("Unity files (*.assets *.bundle)").
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title,
                                            const QStringList& filters, const QString& folder) = 0;
    // The chosen file name, or nothing when cancelled; the dialog starts in `folder`.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title,
                                            const QStringList& filters, const QString& folder) = 0;
    // A plain message with an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // True for Yes; `defaultNo` makes No the button that Enter presses.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text,
                          bool defaultNo) = 0;
    // A failed command: the error's text with an error icon.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Problems found in a file: the text with an error icon and, when `details` is not empty, a
    // way to see the details too.
    virtual void problems(QWidget* parent, const QString& text, const QString& /*details*/) {
        error(parent, text);
    }
};

// The dialogs and message boxes of Qt.
class QtDialogs : public Dialogs {
  public:
    std::optional<QString> openFile(QWidget* parent, const QString& title,
                                    const QStringList& filters, const QString& folder) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& title,
                                    const QStringList& filters, const QString& folder) override;
    void message(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text,
                  bool defaultNo) override;
    void error(QWidget* parent, const QString& text) override;
    void problems(QWidget* parent, const QString& text, const QString& details) override;
};
