#include "figures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace bench {
namespace {
std::map<std::string, std::pair<double, std::string>>& figures() {
    static std::map<std::string, std::pair<double, std::string>> f;
    return f;
}
std::string& figuresPath() {
    static std::string p;
    return p;
}
}  // namespace

void report(const std::string& name, double value, const std::string& unit) {
    figures()[name] = {value, unit};
    std::printf("figure %s = %.3f %s\n", name.c_str(), value, unit.c_str());
}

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
    for (auto& [k, v] : figures()) j[k] = {{"value", v.first}, {"unit", v.second}};
    std::ofstream out(figuresPath());
    out << j.dump(2) << "\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "--figures: cannot write %s\n", figuresPath().c_str());
        std::exit(1);
    }
}

}  // namespace bench
