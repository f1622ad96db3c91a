#pragma once
// The name of a member, static or function as written in the code, at compile time:
// memberName<&game::armHandManager::status>() is "status". The compiler spells the template
// argument in __PRETTY_FUNCTION__ ("[with auto M = &game::armHandManager::status]", a static as
// "(& game::GameManager::soundFlg)"); the name is the identifier that ends it.
#include <string_view>

namespace engine {
namespace detail {

constexpr bool isIdentChar(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The last identifier of the argument spelled after "M = " in a pretty function name; "" when
// there is none.
constexpr std::string_view nameInSignature(std::string_view pretty) {
    std::size_t at = pretty.find("M = ");
    if (at == std::string_view::npos) return {};
    std::string_view arg = pretty.substr(at + 4);
    // The argument ends at the first ';' or ']' outside brackets.
    int depth = 0;
    std::size_t end = 0;
    for (; end < arg.size(); ++end) {
        char c = arg[end];
        if (depth == 0 && (c == ';' || c == ']')) break;
        if (c == '<' || c == '(' || c == '[') ++depth;
        if (c == '>' || c == ')' || c == ']') --depth;
    }
    arg = arg.substr(0, end);
    while (!arg.empty() && !isIdentChar(arg.back())) arg.remove_suffix(1);
    std::size_t start = arg.size();
    while (start > 0 && isIdentChar(arg[start - 1])) --start;
    return arg.substr(start);
}

template <auto M>
constexpr std::string_view memberName() {
    constexpr std::string_view name = nameInSignature(__PRETTY_FUNCTION__);
    static_assert(!name.empty(), "no member name in the compiler's signature of this argument");
    return name;
}

}  // namespace detail
}  // namespace engine
