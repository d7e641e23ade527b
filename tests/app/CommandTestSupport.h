#pragma once

// Shared by the tests of the extraction, import and save commands: a window whose program folder
// is a temporary folder, and readers for the files the commands write there.
#include "WindowTestSupport.h"

#include <QDirIterator>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::filesystem::path pathOf(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

struct CommandWindow : WindowUnderTest {
    std::filesystem::path app = pathOf(folder.filePath("app")) / "";

    CommandWindow() { form.appFolder = app; }

    std::vector<uint8_t> appFile(const std::string& relativePath) {
        return disk.readFile(app / relativePath);
    }
    bool hasAppFile(const std::string& relativePath) {
        return std::filesystem::exists(app / relativePath);
    }
    void putAppFile(const std::string& relativePath, std::span<const uint8_t> bytes) {
        disk.writeFile(app / relativePath, bytes);
    }
    std::vector<uint8_t> file(const QString& path) { return disk.readFile(pathOf(path)); }

    // Every file below the program folder, relative to it, sorted.
    QStringList appFiles() const {
        QStringList found;
        const QString root = QString::fromStdString(app.string());
        QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << QDir(root).relativeFilePath(files.next());
        found.sort();
        return found;
    }

    // The log lines of extracted objects.
    QStringList extractLines() const {
        QStringList lines = log();
        lines.removeIf([](const QString& line) { return !line.startsWith("Extract:"); });
        return lines;
    }
};

inline QString hex8(int64_t value) {
    return QString("%1").arg(static_cast<uint32_t>(value), 8, 16, QChar('0')).toUpper();
}

inline std::vector<uint8_t> textBytes(std::string_view text) {
    return {text.begin(), text.end()};
}
