#pragma once

#include <QString>

// Number of the version-history command in the window's system menu.
constexpr int historyCommand = 1025;

// Caption of the version-history item of the window menu.
inline const QString historyCaption = QStringLiteral("История версий (History versions)");

// The releases of the program, newest first, one line per change.
QString versionHistory();
