#include "import/SaveTogether.h"

#include "assets/AssetsErrors.h"
#include "import/Save.h"

#include <string>

namespace tarnwick {

namespace {

struct Step {
    std::filesystem::path file; // the target with its links followed
    std::filesystem::path temporary;
    bool existed = false;
    bool written = false;  // the temporary holds the new bytes
    bool setAside = false; // the old file waits at its backup path
    bool replaced = false; // the new bytes are at the target
};

[[noreturn]] void saveFailed(const std::filesystem::path& target, const std::string& cause) {
    throw FileIoError("The assets file was not saved to \"" + target.string() +
                      "\"; every file already there is unchanged. " + cause);
}

// Best effort: the save has failed already, and a later step that fails too changes nothing
// of that.
void quietly(FileSystem& disk, void (*action)(FileSystem&, const Step&), const Step& step) {
    try {
        action(disk, step);
    } catch (const FileIoError&) {
    }
}

void undo(FileSystem& disk, std::vector<Step>& steps) {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (step->replaced && !step->existed)
            quietly(
                disk, [](FileSystem& d, const Step& s) { d.removeFile(s.file); }, *step);
        if (step->setAside)
            quietly(
                disk,
                [](FileSystem& d, const Step& s) { d.replaceFile(saveBackupPath(s.file), s.file); },
                *step);
        if (step->written && !step->replaced)
            quietly(
                disk, [](FileSystem& d, const Step& s) { d.removeFile(s.temporary); }, *step);
    }
}

std::vector<Step> plan(FileSystem& disk, std::span<const SavedFile> files) {
    std::vector<Step> steps;
    for (const SavedFile& saved : files) {
        Step step;
        step.file = disk.followLinks(saved.target);
        step.temporary = saveTemporaryPath(step.file);
        step.existed = disk.exists(step.file);
        if (step.existed && !disk.mayWrite(step.file))
            throw FileIoError("you may not write the file \"" + step.file.string() +
                              "\", so it is left as it is. Save under another name.");
        steps.push_back(step);
    }
    return steps;
}

void writeAll(FileSystem& disk, std::span<const SavedFile> files, std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].written = true; // a failed write may leave part of the temporary
        disk.writeFile(steps[i].temporary, files[i].bytes);
        if (steps[i].existed)
            disk.copyPermissions(steps[i].file, steps[i].temporary);
    }
}

void replaceAll(FileSystem& disk, std::vector<Step>& steps) {
    for (Step& step : steps) {
        if (step.existed) {
            disk.replaceFile(step.file, saveBackupPath(step.file));
            step.setAside = true;
        }
        disk.replaceFile(step.temporary, step.file);
        step.replaced = true;
    }
}

} // namespace

std::filesystem::path saveBackupPath(const std::filesystem::path& target) {
    std::filesystem::path backup = target;
    backup += ".tarnwick-old";
    return backup;
}

void saveFilesTogether(FileSystem& disk, std::span<const SavedFile> files) {
    if (files.empty())
        return;
    std::vector<Step> steps;
    try {
        steps = plan(disk, files);
        writeAll(disk, files, steps);
        replaceAll(disk, steps);
    } catch (const FileIoError& cause) {
        undo(disk, steps);
        saveFailed(files.front().target, cause.what());
    }
    for (const Step& step : steps)
        if (step.setAside)
            quietly(
                disk, [](FileSystem& d, const Step& s) { d.removeFile(saveBackupPath(s.file)); },
                step);
}

} // namespace tarnwick
