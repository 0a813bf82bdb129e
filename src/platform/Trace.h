#pragma once

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace quorvel::platform {

// The program-wide trace: writes nothing unless a sink is installed (tests install one to read lines).
using TraceSink = std::function<void(std::string_view line)>;

// Answers the sink it replaces, so that whoever installs one for a while can put the earlier one back.
TraceSink setTraceSink(TraceSink sink);
bool traceEnabled();
void emitTrace(std::string_view line);

struct TraceFormat {
    std::string_view separator = " ";
    std::string_view terminator = "\n";
};

// trace(a, b, c) joins the items with a space and ends with a newline, as the system's trace does.
template <typename... Items>
void traceWith(TraceFormat format, const Items&... items)
{
    if (!traceEnabled())
        return;
    std::ostringstream out;
    bool first = true;
    ((out << (first ? std::string_view{} : format.separator) << items, first = false), ...);
    out << format.terminator;
    emitTrace(out.str());
}

template <typename... Items>
void trace(const Items&... items)
{
    traceWith(TraceFormat{}, items...);
}

} // namespace quorvel::platform
