#pragma once
// Figures a benchmark program reports: name -> value with unit, written as JSON to the file
// given by --figures FILE (scripts/bench merges them into build/bench-results.json).
#include <string>
#include <vector>

namespace bench {

void report(const std::string& name, double value, const std::string& unit);
// Reports the median of repeated runs, with their least and greatest value beside it.
void reportMedian(const std::string& name, std::vector<double> runs, const std::string& unit);
// Writes the figures reported so far to the --figures file if one was given; a file that cannot
// be written ends the program with status 1 and one line on stderr.
// Returns the remaining arguments' count after removing --figures (argv is compacted).
int parseFiguresArg(int argc, char** argv);
void writeFigures();

// Runs this program again under xvfb-run with a virtual screen of `screen` (WxHxD), marking
// the environment so the second run knows it has a display; returns only if that fails.
int restartUnderXvfb(int argc, char** argv, const std::string& screen);

}  // namespace bench
