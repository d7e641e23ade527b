#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The search bar under the object list: a search text, "Find &next", "Find &previous",
// "Highlight" and "Match case".
class GridSearchBar : public QWidget {
    Q_OBJECT

  public:
    explicit GridSearchBar(QWidget* parent = nullptr);

    QString text() const;
    bool highlight() const;
    bool matchCase() const;

    // Marks the search text as not found until it is edited or found.
    void showFound(bool found);

    QLineEdit* searchEdit;
    QPushButton* findNext;
    QPushButton* findPrevious;
    QCheckBox* highlightBox;
    QCheckBox* matchCaseBox;

  signals:
    void findRequested(bool forward);
    void highlightChanged();
};
