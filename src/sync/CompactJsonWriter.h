#pragma once

#include "pen/wire/Bytes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Compact JSON written token by token into an output, without a JSON tree: the ink store's page
// texts are mostly long dot texts, which this copies once. An output has push(char), append(text) and
// a constant `counting`; a counting output only measures, and it is the counting pass that finds what
// cannot be written (a text that is not UTF-8, a number that is not finite).
namespace quorvel::sync::json_writing {

struct ByteCounter {
    static constexpr bool counting = true;
    std::size_t size = 0;
    void push(char) { ++size; }
    void append(std::string_view text) { size += text.size(); }
};

struct StringAppender {
    static constexpr bool counting = false;
    std::string& text;
    void push(char c) { text.push_back(c); }
    void append(std::string_view more) { text.append(more); }
};

// The length of the text's start that is ASCII needing no escape, eight bytes at a time: a dot
// text is all of it, and is then neither checked nor escaped byte by byte.
inline std::size_t plainAsciiPrefix(std::string_view text)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t special = (word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs)
            | hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '\\'));
        if (special)
            break;
    }
    return i;
}

inline std::string_view escaped(unsigned char c, char (&buffer)[7])
{
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: {
        constexpr char kHex[] = "0123456789abcdef";
        buffer[0] = '\\', buffer[1] = 'u', buffer[2] = '0', buffer[3] = '0';
        buffer[4] = kHex[c >> 4], buffer[5] = kHex[c & 0xF], buffer[6] = '\0';
        return {buffer, 6};
    }
    }
}

// Compact JSON in the order given. A nested value is always its parent's latest member, so when
// it closes one "first" flag serves every level again.
template <typename Out>
class JsonWriter {
public:
    explicit JsonWriter(Out& out)
        : out_(out)
    {
    }

    const std::string& error() const { return error_; }

    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }

    void key(std::string_view name)
    {
        separate();
        out_.push('"');
        out_.append(name);
        out_.append("\":");
    }

    void element() { separate(); }

    void string(std::string_view text)
    {
        const std::size_t plain = plainAsciiPrefix(text);
        if constexpr (Out::counting) {
            if (error_.empty() && !pen::isValidUtf8(text.substr(plain)))
                error_ = "a text is not valid UTF-8";
        }
        out_.push('"');
        std::size_t run = 0;
        char buffer[7];
        for (std::size_t i = plain; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.append(text.substr(run, i - run));
            out_.append(escaped(c, buffer));
            run = i + 1;
        }
        out_.append(text.substr(run));
        out_.push('"');
    }

    template <typename Number>
    void number(Number value)
    {
        if constexpr (std::is_floating_point_v<Number>) {
            if (!std::isfinite(value) && error_.empty())
                error_ = "a number is not finite";
        }
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append({buffer, static_cast<std::size_t>(written.ptr - buffer)});
    }

    void strings(const std::vector<std::string>& texts)
    {
        openArray();
        for (const std::string& text : texts) {
            element();
            string(text);
        }
        closeArray();
    }

private:
    void open(char bracket)
    {
        out_.push(bracket);
        first_ = true;
    }
    void close(char bracket)
    {
        out_.push(bracket);
        first_ = false;
    }
    void separate()
    {
        if (!first_)
            out_.push(',');
        first_ = false;
    }

    Out& out_;
    bool first_ = true;
    std::string error_;
};

} // namespace quorvel::sync::json_writing
