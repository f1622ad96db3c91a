#pragma once
// Enumerations that know their member names, from the one list that declares them:
//
//   CLAW_ENUM(Waveform, Sine, Square, Noise);             // at namespace scope
//   class Hand { CLAW_NESTED_ENUM(STATUS, HOME = 0, OPEN = 4); };  // inside a class
//
// declare `enum class Waveform { Sine, Square, Noise }` and a compile-time table of its
// members, found through the enum type: enumMembers<Waveform>() lists {"Sine", 0}, ... and
// enumName(Waveform::Noise) is "Noise". Explicit values are integer literals; a member without
// one follows the previous member, as in C++.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace engine {

struct EnumMember {
    std::string_view name;
    long long value;
};

template <std::size_t N>
struct EnumList {
    std::string_view name;
    std::array<EnumMember, N> members;
};

namespace enum_detail {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr bool isIdent(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
constexpr std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The members of "A, B = 4, C," one at a time (a trailing comma is allowed).
template <class F>
constexpr void eachItem(std::string_view list, F&& f) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = trim(list.substr(0, comma));
        if (!item.empty()) f(item);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

constexpr std::size_t countItems(std::string_view list) {
    std::size_t n = 0;
    eachItem(list, [&](std::string_view) { ++n; });
    return n;
}

constexpr long long parseInteger(std::string_view s) {
    s = trim(s);
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s = trim(s.substr(1));
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) throw std::invalid_argument("an enum value must be an integer literal");
    long long v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
        if (d >= base) throw std::invalid_argument("an enum value must be an integer literal");
        v = v * base + d;
    }
    return negative ? -v : v;
}

template <std::size_t N>
constexpr EnumList<N> parse(std::string_view name, std::string_view list) {
    EnumList<N> out{name, {}};
    std::size_t i = 0;
    long long next = 0;
    eachItem(list, [&](std::string_view item) {
        std::size_t eq = item.find('=');
        std::string_view member = trim(item.substr(0, eq));
        for (char c : member)
            if (!isIdent(c)) throw std::invalid_argument("an enum member must be a plain name");
        long long value = eq == std::string_view::npos ? next : parseInteger(item.substr(eq + 1));
        out.members[i++] = {member, value};
        next = value + 1;
    });
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b)
            if (out.members[a].name == out.members[b].name ||
                out.members[a].value == out.members[b].value)
                throw std::invalid_argument("enum members must have distinct names and values");
    return out;
}

}  // namespace enum_detail

// An enum declared with CLAW_ENUM or CLAW_NESTED_ENUM.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    clawEnumList(e);
};

template <NamedEnum E>
inline constexpr auto enumList = clawEnumList(E{});

template <NamedEnum E>
constexpr std::span<const EnumMember> enumMembers() {
    return enumList<E>.members;
}
template <NamedEnum E>
constexpr std::string_view enumTypeName() {
    return enumList<E>.name;
}
// The member's name, or "" for a value that is no member.
template <NamedEnum E>
constexpr std::string_view enumName(E v) {
    for (const EnumMember& m : enumList<E>.members)
        if (m.value == static_cast<long long>(v)) return m.name;
    return {};
}
template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
    for (const EnumMember& m : enumList<E>.members)
        if (m.name == name) return static_cast<E>(m.value);
    return std::nullopt;
}

}  // namespace engine

#define CLAW_ENUM_LIST_(E, ...)                                                               \
    constexpr auto clawEnumList(E) {                                                          \
        return ::engine::enum_detail::parse<::engine::enum_detail::countItems(#__VA_ARGS__)>( \
            #E, #__VA_ARGS__);                                                                \
    }

#define CLAW_ENUM(E, ...)         \
    enum class E { __VA_ARGS__ }; \
    CLAW_ENUM_LIST_(E, __VA_ARGS__)

// Inside a class: the table is a friend so that the enum's uses find it.
#define CLAW_NESTED_ENUM(E, ...)  \
    enum class E { __VA_ARGS__ }; \
    friend CLAW_ENUM_LIST_(E, __VA_ARGS__)
