#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

// A file name from a dialog as a path of the core, in the encoding the file system expects.
inline std::filesystem::path toPath(const QString& fileName) {
#ifdef Q_OS_WIN
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

// A path of the core as Qt shows it.
inline QString fromPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}
