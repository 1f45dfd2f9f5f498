// Whole processes timed for the benchmark: a contender is a command line run to its end,
// interleaved round by round with the others of its table; the median of its rounds
// counts. Owns the timing, the medians and the printing of a table.
#pragma once

#include <string>
#include <vector>

struct Sample {
    double seconds;
    long peakKiB;  // the process's peak resident memory
};

struct Contender {
    std::string label;
    std::vector<std::string> argv;
    std::string freshFolder;  // emptied (not timed) before each run; empty: none
    std::vector<Sample> samples;
    double Median() const;
    long Peak() const;
};

// The processor that the runs from here on are held to, so that they are not moved
// between processors in the middle of a run, each contender alike: the last one the
// benchmark may use (the first takes most of the interrupts). -1 (the start): none, as
// for the Wine side, whose server runs beside each process. Returns the processor held to.
int HoldRunsToOneProcessor(bool hold);

// From here on an interrupt, a hang-up, a termination or a closed output stops the
// benchmark between two runs (the run under way ends first) instead of at once, so that
// it still removes what it made.
void StopBetweenRunsOnSignals();

// True, with one line on stderr, once such a signal came: the caller stops.
bool StopAsked();

// Runs `argv` to its end, its standard output kept in `output` (null: discarded), and
// its standard error passed through. `status` is wait()'s.
Sample RunProcess(const std::vector<std::string> &argv, int *status, std::string *output = nullptr);

// Empties `folder` (creating it if need be).
void MakeEmptyFolder(const std::string &folder);

// `rounds` rounds over all contenders, in the same order each round, so that a change in
// the machine's load falls on all of them. False (with a line on stderr) when a run fails.
bool Measure(std::vector<Contender> &all, int rounds);

// The table: median time, MB/s of entry data, peak memory, and the first contender's
// time over each one's.
void Print(const std::string &title, double megabytes, const std::vector<Contender> &all);
