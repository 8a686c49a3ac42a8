/*
 * Reduces XC8 .sdb type texts to a type code, a shape and member lists. ReduceXc8Type strips
 * prefixes in a fixed order and looks up enumeration records itself. It looks up structure records
 * through ReadXc8Members, which reduces each member's type by calling back into ReduceXc8Type, and
 * the depth passed along bounds that recursion. Each lookup builds a regex from the escaped name
 * and searches the whole sdb text.
 */
#include "ide/debuginfo/xc8_types.h"

#include <array>
#include <utility>

#include <boost/regex.hpp>

#include "ide/debuginfo/debug_text.h"

namespace qx::debuginfo {
namespace {

// Depth rises once per structure level, not per member, and a structure that holds a pointer to
// its own type also recurses until this limit.
constexpr int kMaxDepth = 8;  // structures nested deeper are shown without members

constexpr std::array<std::pair<std::string_view, int>, 13> kBasicTypes{{
    {"b", kTypeBit}, {"c", kTypeChar}, {"uc", kTypeUChar}, {"s", kTypeShort}, {"us", kTypeUShort},
    {"i", kTypeInt}, {"ui", kTypeUInt}, {"m", kTypeShortLong}, {"um", kTypeUShortLong},
    {"l", kTypeLong}, {"ul", kTypeULong}, {"f", kTypeFloat}, {"d", kTypeDouble},
}};

// Removes every prefix matched by `prefix` (group 1 is what stays).
void StripPrefixes(std::string& text, const boost::regex& prefix) {
    // regex_match must cover the whole text, so "[2][3]uc" becomes "[3]uc" and then "uc".
    boost::smatch m;
    while (boost::regex_match(text, m, prefix)) text = m[1].str();
}

// Width and position from a member's bit-field token (":1:0"); {0, 0} when there is none.
std::pair<int, int> BitField(std::string_view text) {
    // Digits are read here rather than from the member regex's bit-field group, which allows one
    // digit per number, so ":12:3" gives width 12 and position 3. A value over 64 gives no
    // bit-field.
    text = text.substr(0, text.find_first_of(" \t\r\n]"));
    if (text.size() < 4 || text[0] != ':') return {0, 0};
    std::size_t colon = text.find(':', 1);
    if (colon == std::string_view::npos) return {0, 0};
    auto width = ParseDecimal(text.substr(1, colon - 1));
    auto position = ParseDecimal(text.substr(colon + 1));
    if (!width || !position || *width > 64 || *position > 64) return {0, 0};
    return {static_cast<int>(*width), static_cast<int>(*position)};
}

// The text of a structure record from its first member through the "]" that closes it (a "]"
// after white space; array types inside member types hold "]" right after a digit).
std::string_view RecordBody(std::string_view from) {
    // Without such a "]", the rest of the text is returned.
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] == ']' && (i == 0 || from[i - 1] == ' ' || from[i - 1] == '\t' || from[i - 1] == '\n' ||
                               from[i - 1] == '\r'))
            return from.substr(0, i + 1);
    return from;
}

}  // namespace

int BasicTypeCode(std::string_view text) {
    for (const auto& [name, code] : kBasicTypes)
        if (text == name) return code;
    return kTypeUnknown;
}

Xc8Type ReduceXc8Type(std::string text, std::string_view sdb, int depth) {
    static const boost::regex kArrayPrefix(R"(\[[0-9]+\](\S+))");
    static const boost::regex kPointerPrefix(R"(\*\.[0-9]+(\S+))");
    Xc8Type type;
    // The "V" is dropped together with the character after it, so "VES101" becomes "ES101".
    if (!text.empty() && text[0] == 'V') text.erase(0, std::min<std::size_t>(2, text.size()));
    // An enumeration takes its base type from the backquoted field of its "[e" record. With no
    // record it keeps kTypeUnknown but still gets the enum shape.
    if (!text.empty() && text[0] == 'E') {
        type.shape = kShapeEnum;
        boost::regex base("\\[e\\s+" + RegexEscape(text) + "\\s+\\S+\\s+`(\\S+)\\s+");
        boost::match_results<std::string_view::const_iterator> m;
        if (boost::regex_search(sdb.begin(), sdb.end(), m, base)) type.typeCode = BasicTypeCode(m[1].str());
        return type;
    }
    if (!text.empty() && text[0] == '[') {
        type.shape = kShapeArray;
        StripPrefixes(text, kArrayPrefix);
    }
    // An array of pointers such as "[4]*.39uc" keeps the array shape and takes its code from "uc".
    if (!text.empty() && text[0] == '*') {
        if (type.shape == kShapePlain) type.shape = kShapePointer;
        StripPrefixes(text, kPointerPrefix);
    }
    if (!text.empty() && text[0] == 'C') text.erase(0, 1);
    // A structure keeps kTypeUnknown; the remaining text, such as "S87", is the record name that
    // ReadXc8Members searches for.
    if (!text.empty() && text[0] == 'S') {
        type.aggregate = true;
        if (depth < kMaxDepth) type.members = ReadXc8Members(sdb, text, depth + 1);
        return type;
    }
    type.typeCode = BasicTypeCode(text);
    return type;
}

std::vector<_SYMBOL_MEMBER> ReadXc8Members(std::string_view sdb, const std::string& name, int depth) {
    static const boost::regex kMember(R"(`(\S+)\s+\d+\s+(\S+)\s+(\d+)\s+(\d+)\s+(:?\d?:?\d?)(.+))");
    boost::regex record("\\[(s|u)\\s+" + RegexEscape(name) +
                        R"(\s+(\S+)\s+(\d+)\s+([`\S+\s+\d+\s+\S+\s+\d+\s+\d+\s+]+)\])");
    using It = std::string_view::const_iterator;
    boost::match_results<It> m;
    std::vector<_SYMBOL_MEMBER> members;
    if (!boost::regex_search(sdb.begin(), sdb.end(), m, record)) return members;
    // Members are read from group 4's start up to the closing "]" that RecordBody finds, so member
    // searches stop at that bracket.
    std::string_view body = RecordBody(sdb.substr(static_cast<std::size_t>(m[4].first - sdb.begin())));
    It from = body.begin();
    while (boost::regex_search(from, body.end(), m, kMember)) {
        _SYMBOL_MEMBER member;
        member.name = m[2].str();
        member.size = ParseDecimal(m[3].str()).value_or(0);
        member.offset = ParseDecimal(m[4].str()).value_or(0);
        auto [width, position] = BitField(body.substr(static_cast<std::size_t>(m[5].first - body.begin())));
        member.bitWidth = width;
        member.bitPosition = position;
        Xc8Type type = ReduceXc8Type(m[1].str(), sdb, depth);
        member.typeCode = type.typeCode;
        member.shape = type.shape;
        member.aggregate = type.aggregate;
        member.members = std::move(type.members);
        members.push_back(std::move(member));
        // Group 6 takes the rest of the body, so the next search resumes at its start to find the
        // following member.
        from = m[6].first;
    }
    return members;
}

}  // namespace qx::debuginfo
