#include "engine/reflect/asset_error.h"

#include <cctype>
#include <cstring>
#include <unordered_map>

namespace engine {

// An unknown line and an empty path are left out, so such a problem reads "a.json: bad value".
std::string AssetProblem::text() const {
    // Appends one piece at a time: g++ 12 warns falsely about chained concatenation here.
    std::string s = file;
    if (line > 0) {
        s.push_back(':');
        s.append(std::to_string(line));
    }
    s.append(": ");
    if (!jsonPath.empty()) {
        s.append(jsonPath);
        s.append(": ");
    }
    s.append(message);
    return s;
}

namespace {
std::string joinProblems(const std::vector<AssetProblem>& ps) {
    std::string s;
    for (auto& p : ps) {
        if (!s.empty()) s.push_back('\n');
        s.append(p.text());
    }
    return s;
}

// A small scanner over JSON with comments that finds the line of the value at a pointer.
class PointerScanner {
  public:
    // Both strings are kept by reference and must outlive run().
    PointerScanner(const std::string& t, const std::string& target,
                   std::unordered_map<std::string, int>* all = nullptr)
        : t_(t), target_(target), all_(all) {}

    int run() {
        skip();
        value("");
        return found_;
    }

  private:
    void skip() {
        while (i_ < t_.size()) {
            char c = t_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
            } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
                while (i_ < t_.size() && t_[i_] != '\n') ++i_;
            } else if (c == '/' && i_ + 1 < t_.size() && t_[i_ + 1] == '*') {
                i_ += 2;
                while (i_ + 1 < t_.size() && !(t_[i_] == '*' && t_[i_ + 1] == '/')) {
                    if (t_[i_] == '\n') ++line_;
                    ++i_;
                }
                // An unclosed comment can leave i_ past the end, which the size tests treat as the
                // end of the text.
                i_ += 2;
            } else {
                break;
            }
        }
    }
    std::string string() {
        std::string out;
        ++i_;  // opening quote
        while (i_ < t_.size() && t_[i_] != '"') {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string.
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
                out += t_[i_ + 1];
                i_ += 2;
                continue;
            }
            if (t_[i_] == '\n') ++line_;
            out += t_[i_++];
        }
        ++i_;
        return out;
    }
    // JSON pointer escaping: the key "a/b" becomes "a~1b", so its slash is not read as another
    // level.
    static std::string escape(const std::string& key) {
        std::string s;
        for (char c : key) {
            if (c == '~')
                s += "~0";
            else if (c == '/')
                s += "~1";
            else
                s += c;
        }
        return s;
    }
    void value(const std::string& ptr) {
        if (found_ || i_ >= t_.size()) return;
        if (all_) {
            // The line is where the value starts, not its key. emplace() keeps the first entry
            // when a key is repeated. found_ stays 0 in this mode, so the walk goes on to the end.
            all_->emplace(ptr, line_);
        } else if (ptr == target_) {
            found_ = line_;
            return;
        }
        char c = t_[i_];
        if (c == '{') {
            ++i_;
            skip();
            while (i_ < t_.size() && t_[i_] != '}' && !found_) {
                if (t_[i_] != '"') return;
                std::string key = string();
                skip();
                if (i_ < t_.size() && t_[i_] == ':') ++i_;
                skip();
                value(ptr + "/" + escape(key));
                skip();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
                skip();
            }
            ++i_;
        } else if (c == '[') {
            ++i_;
            skip();
            int idx = 0;
            while (i_ < t_.size() && t_[i_] != ']' && !found_) {
                value(ptr + "/" + std::to_string(idx++));
                skip();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
                skip();
            }
            ++i_;
        } else if (c == '"') {
            string();
        } else {
            // A '/' ends a number or word too, because a comment may follow directly, as in 12//
            // speed.
            const std::size_t start = i_;
            while (i_ < t_.size() && !std::strchr(",}] \t\r\n/", t_[i_])) ++i_;
            // A stray bracket where a value belongs: step over it, so the scan always moves on.
            if (i_ == start) ++i_;
        }
    }

    const std::string& t_;
    const std::string& target_;
    std::unordered_map<std::string, int>* all_;
    std::size_t i_ = 0;
    int line_ = 1;
    int found_ = 0;
};
}  // namespace

// The base class is built before problems_, so the message is joined while `problems` still has
// its contents; only then is it moved.
AssetError::AssetError(std::vector<AssetProblem> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

int lineOfJsonPointer(const std::string& text, const std::string& pointer) {
    return PointerScanner(text, pointer).run();
}

JsonLineIndex::JsonLineIndex(const std::string& text) {
    // The target is ignored once a map is given.
    PointerScanner(text, "", &lines_).run();
}

int JsonLineIndex::line(const std::string& pointer) const {
    auto it = lines_.find(pointer);
    return it == lines_.end() ? 0 : it->second;
}

}  // namespace engine
