/*
 * Builds the search bar's controls in one row and turns their signals into two signals.
 * `findRequested` carries a direction, and `highlightChanged` fires whenever the search text or
 * either check box changes. The owner runs the search and reports the outcome back through
 * showFound.
 */
#include "GridSearchBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

GridSearchBar::GridSearchBar(QWidget* parent)
    : QWidget(parent), searchEdit(new QLineEdit(this)),
      findNext(new QPushButton("Find &next", this)),
      findPrevious(new QPushButton("Find &previous", this)),
      highlightBox(new QCheckBox("Highlight", this)),
      matchCaseBox(new QCheckBox("Match case", this)) {
    // The object names let code find each control by name.
    setObjectName("searchBar");
    searchEdit->setObjectName("searchEdit");
    findNext->setObjectName("findNext");
    findPrevious->setObjectName("findPrevious");
    highlightBox->setObjectName("highlightBox");
    matchCaseBox->setObjectName("matchCaseBox");
    searchEdit->setClearButtonEnabled(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // The stretch factor 1 gives all spare width to the search edit, while the buttons and boxes
    // keep their natural size.
    layout->addWidget(searchEdit, 1);
    // With auto-default on, Enter presses whichever of these buttons has focus.
    findNext->setAutoDefault(true);
    findPrevious->setAutoDefault(true);
    for (QWidget* control :
         {static_cast<QWidget*>(findNext), static_cast<QWidget*>(findPrevious),
          static_cast<QWidget*>(highlightBox), static_cast<QWidget*>(matchCaseBox)})
        layout->addWidget(control);

    // Pressing Return in the edit searches forward, the same as "Find next".
    connect(searchEdit, &QLineEdit::returnPressed, this, [this] { emit findRequested(true); });
    connect(findNext, &QPushButton::clicked, this, [this] { emit findRequested(true); });
    connect(findPrevious, &QPushButton::clicked, this, [this] { emit findRequested(false); });
    // Any edit clears the not-found mark and lets the owner redraw its highlighting for the new
    // text.
    connect(searchEdit, &QLineEdit::textChanged, this, [this] {
        showFound(true);
        emit highlightChanged();
    });
    connect(highlightBox, &QCheckBox::toggled, this, &GridSearchBar::highlightChanged);
    connect(matchCaseBox, &QCheckBox::toggled, this, &GridSearchBar::highlightChanged);
}

QString GridSearchBar::text() const {
    return searchEdit->text();
}
bool GridSearchBar::highlight() const {
    return highlightBox->isChecked();
}
bool GridSearchBar::matchCase() const {
    return matchCaseBox->isChecked();
}

void GridSearchBar::showFound(bool found) {
    // An empty style sheet restores the edit's normal look. The pink background stays until the
    // next call or edit.
    searchEdit->setStyleSheet(found ? QString() : QString("background: #FFC8C8;"));
}
