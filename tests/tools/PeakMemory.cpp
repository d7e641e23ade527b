// Runs a program and reports the most memory it held. A child started by fork carries its
// parent's resident set into its own peak, and Linux keeps that peak across exec, so a test
// process that has grown cannot measure a small child directly; this small program, started in
// between, can.
//
// tarnwick_peak_memory REPORT PROGRAM [ARGS...]: writes the program's peak resident set in KiB to
// REPORT and ends as the program did. An alarm set for this process is handed on to the program,
// so a program that hangs is ended by SIGALRM as if it had been started directly.
#include <csignal>
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3)
        return 127;
    const unsigned alarmSeconds = ::alarm(0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(alarmSeconds);
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return 127;
    std::ofstream(argv[1]) << usage.ru_maxrss << '\n';
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    return WEXITSTATUS(status);
}
