#pragma once
// Errors in asset files: each names the file, the line, the JSON path and what was expected.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct AssetProblem {
    std::string file;          // path relative to the assets folder
    int line = 0;              // 1-based, 0 if unknown
    std::string jsonPath;      // JSON pointer, e.g. "/objects/0/components/1/speed"
    std::string message;       // what was expected and what was found
    std::string text() const;  // "file:line: /json/path: message"
};

// Thrown when loading stops because of asset problems (the app exits with status 2).
class AssetError : public std::runtime_error {
  public:
    explicit AssetError(std::vector<AssetProblem> problems);
    const std::vector<AssetProblem>& problems() const { return problems_; }

  private:
    std::vector<AssetProblem> problems_;
};

// The 1-based line of the value at a JSON pointer in a JSON text with comments (0 if absent).
int lineOfJsonPointer(const std::string& text, const std::string& pointer);

}  // namespace engine

namespace engine {

// The line of every value of a JSON text, found in one pass: a file with many problems is
// scanned once, not once per problem.
class JsonLineIndex {
  public:
    explicit JsonLineIndex(const std::string& text);
    int line(const std::string& pointer) const;  // 0 if absent

  private:
    std::unordered_map<std::string, int> lines_;
};

}  // namespace engine
