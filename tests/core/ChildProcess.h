#pragma once

#include "ExportTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::testing {

// How a child process ended and the most memory it ever held.
struct MeasuredRun {
    int status = -1; // exit status; -1 when a signal ended it
    bool timedOut = false;
    long peakKiB = 0; // its largest resident set
    std::string out;
    std::string err;
};

// Runs tarnwick-cli with `args` and the environment variables `env` added, its output kept in
// `scratch`. After `seconds` the child is ended by SIGALRM (timedOut), so a run that would hang
// fails the test instead of stalling it. The CLI is started through tarnwick_peak_memory, so that
// its peak is its own and not the resident set this test process has grown to.
inline MeasuredRun runCliMeasured(const std::vector<std::string>& args,
                                  const std::vector<std::pair<std::string, std::string>>& env,
                                  const std::filesystem::path& scratch, unsigned seconds = 60) {
    const auto outPath = scratch / "stdout", errPath = scratch / "stderr";
    const auto peakPath = scratch / "peak";
    std::filesystem::remove(peakPath);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(TARNWICK_PEAK_MEMORY),
                                const_cast<char*>(peakPath.c_str()),
                                const_cast<char*>(TARNWICK_CLI)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::alarm(seconds);
        ::execv(TARNWICK_PEAK_MEMORY, argv.data());
        ::_exit(127);
    }
    MeasuredRun run;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    // A run without a report is unmeasured: larger than any bound a test sets.
    const std::string peak = std::filesystem::exists(peakPath) ? readText(peakPath) : "";
    run.peakKiB = peak.empty() ? std::numeric_limits<long>::max() : std::atol(peak.c_str());
    run.out = readText(outPath);
    run.err = readText(errPath);
    return run;
}

} // namespace tarnwick::testing
