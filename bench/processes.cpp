// Whole processes timed for the benchmark: fork and exec, wall time and peak memory by
// wait4, interleaved rounds and their medians.
#include "bench/processes.h"

#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

int RunsProcessor = -1;
// Zero means no signal has come. Nothing clears it, so once StopAsked returns true it stays true,
// and it prints its line again at each call.
volatile sig_atomic_t StopSignal;

// The handler only stores the number, because stdio calls are not allowed inside a signal handler;
// StopAsked prints the message later.
void OnStopSignal(int signal)
{
    StopSignal = signal;
}

}  // namespace

void StopBetweenRunsOnSignals()
{
    struct sigaction action = {};
    // Exec puts a caught signal back to its default, so the measured programs still end by it; an
    // ignored one would stay ignored in them.
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;  // the run under way is waited for to its end
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGPIPE})
        sigaction(signal, &action, nullptr);
}

bool StopAsked()
{
    if (StopSignal == 0)
        return false;
    fprintf(stderr, "cx_bench: stopped by signal %d\n", int(StopSignal));
    return true;
}

int HoldRunsToOneProcessor(bool hold)
{
    RunsProcessor = -1;
    cpu_set_t allowed;
    // Counting down gives the highest processor allowed: with 0 to 3 in the set the result is 3.
    // If the set can't be read, it stays -1.
    if (hold && sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && RunsProcessor < 0; cpu--)
            if (CPU_ISSET(cpu, &allowed))
                RunsProcessor = cpu;
    return RunsProcessor;
}

double Contender::Median() const
{
    std::vector<double> t;
    for (const Sample &s : samples)
        t.push_back(s.seconds);
    std::sort(t.begin(), t.end());
    // An even count takes the upper of the two middle values: four samples give index 2, the third
    // smallest.
    return t.empty() ? 0 : t[t.size() / 2];
}

long Contender::Peak() const
{
    long p = 0;
    for (const Sample &s : samples)
        p = std::max(p, s.peakKiB);
    return p;
}

Sample RunProcess(const std::vector<std::string> &argv, int *status, std::string *output)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output && pipe(pipeEnds) != 0)
        output = nullptr;
    fflush(stdout);  // or the child's copy of the buffer comes out again
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        // Set in the child after the fork, so the benchmark's own process keeps its full set of
        // processors.
        if (RunsProcessor >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(RunsProcessor, &one);
            sched_setaffinity(0, sizeof one, &one);  // on failure the run goes on unheld
        }
        if (output) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        } else if (!freopen("/dev/null", "w", stdout)) {
            _exit(127);
        }
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, and Measure counts 127 as a failed run.
        _exit(127);
    }
    if (output) {
        // While the parent holds this end open, the read loop would never see the end of the
        // output. The pipe is drained before wait4, since a child blocked on a full pipe could not
        // exit.
        close(pipeEnds[1]);
        output->clear();
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, size_t(n));
        close(pipeEnds[0]);
    }
    struct rusage usage;
    wait4(child, status, 0, &usage);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {s, usage.ru_maxrss};
}

void MakeEmptyFolder(const std::string &folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
}

bool Measure(std::vector<Contender> &all, int rounds)
{
    for (int round = 0; round < rounds; round++)
        for (Contender &c : all) {
            if (StopAsked())
                return false;
            if (!c.freshFolder.empty())
                MakeEmptyFolder(c.freshFolder);
            int status = 0;
            // The sample is stored before the status is checked, so after a false return the last
            // one can belong to a failed run.
            c.samples.push_back(RunProcess(c.argv, &status));
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                if (!StopAsked())  // an interrupt from the terminal ends the run under way too
                    fprintf(stderr, "cx_bench: %s failed (status %d)\n", c.label.c_str(), status);
                return false;
            }
        }
    for (Contender &c : all)
        if (!c.freshFolder.empty())
            MakeEmptyFolder(c.freshFolder);
    return true;
}

void Print(const std::string &title, double megabytes, const std::vector<Contender> &all)
{
    printf("\n%s (%.1f MB of entry data)\n", title.c_str(), megabytes);
    // Needs at least one contender. With a first median of 2 s, one of 4 s prints 0.50; above 1
    // means faster than the first.
    double engine = all[0].Median();
    for (const Contender &c : all)
        printf("  %-44s %8.3f s %8.1f MB/s   peak %7ld KiB   engine/this %.2f\n", c.label.c_str(),
               c.Median(), megabytes / c.Median(), c.Peak(), engine / c.Median());
}
