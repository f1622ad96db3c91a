/*
 * Gathers named benchmark results in one process-wide map and writes them out as a JSON object at
 * the end of a run. The path comes from the command line, so parseFiguresArg has to run before
 * writeFigures, which otherwise does nothing. A separate helper restarts the program under a
 * virtual display.
 */
#include "figures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace bench {
namespace {
struct Figure {
    double value = 0;
    std::string unit;
    std::vector<double> runs;  // empty: a single figure
};
std::map<std::string, Figure>& figures() {
    static std::map<std::string, Figure> f;
    return f;
}
std::string& figuresPath() {
    static std::string p;
    return p;
}
}  // namespace

void report(const std::string& name, double value, const std::string& unit) {
    figures()[name] = {value, unit, {}};
    std::printf("figure %s = %.3f %s\n", name.c_str(), value, unit.c_str());
}

void reportMedian(const std::string& name, std::vector<double> runs, const std::string& unit) {
    if (runs.empty()) return;
    std::sort(runs.begin(), runs.end());
    const std::size_t n = runs.size();
    // An even count has two middle runs: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5, while 1, 2, 10 gives
    // 2.
    const double median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    // The runs are kept sorted, which is why writeFigures can take front and back as min and max.
    figures()[name] = {median, unit, runs};
    std::printf("figure %s = %.3f %s (median of %zu, %.3f to %.3f)\n", name.c_str(), median,
                unit.c_str(), n, runs.front(), runs.back());
}

// With `prog --figures out.json --x 5`, argv becomes `prog --x 5` and 3 is returned; entries past
// that count are leftovers.
int parseFiguresArg(int argc, char** argv) {
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--figures") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "--figures: expected a file name\n");
                std::exit(2);
            }
            figuresPath() = argv[++i];
            continue;
        }
        argv[out++] = argv[i];
    }
    return out;
}

void writeFigures() {
    if (figuresPath().empty()) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : figures()) {
        j[k] = {{"value", v.value}, {"unit", v.unit}};
        if (!v.runs.empty()) {
            j[k]["runs"] = v.runs.size();
            j[k]["min"] = v.runs.front();
            j[k]["max"] = v.runs.back();
        }
    }
    std::ofstream out(figuresPath());
    out << j.dump(2) << "\n";
    // Closing flushes the buffer, so a failed write shows in the stream state tested next.
    out.close();
    if (!out) {
        std::fprintf(stderr, "--figures: cannot write %s\n", figuresPath().c_str());
        std::exit(1);
    }
}

int restartUnderXvfb(int argc, char** argv, const std::string& screen) {
    setenv("CLAW_BENCH_UNDER_XVFB", "1", 1);
    std::string server = "-screen 0 " + screen;
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"), server.data()};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    // execvp needs a null-terminated list, and returns only when it fails.
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
}

}  // namespace bench
