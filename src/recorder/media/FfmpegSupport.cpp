/*
 * Bridges FFmpeg to the program: its log messages go to the trace, and its error codes become an
 * errno or a readable text.
 */
#include "recorder/media/FfmpegSupport.h"

#include "platform/Trace.h"

#include <mutex>

namespace quorvel::recorder::ffmpeg {

namespace {

void traceLog(void* context, int level, const char* format, va_list arguments)
{
    // Higher levels are less severe, so only warnings and worse pass, and nothing is formatted
    // while tracing is off.
    if (level > AV_LOG_WARNING || !platform::traceEnabled())
        return;
    char line[512];
    // Starting at 1 lets the formatted line carry FFmpeg's context prefix.
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    std::string_view text(line);
    // Trailing newlines are cut so the trace line holds only the message.
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    platform::trace("FFmpeg:", text);
}

} // namespace

void routeLogToTrace()
{
    static std::once_flag once;
    // call_once installs the callback once, however many exporters call this, even at the same
    // time.
    std::call_once(once, [] { av_log_set_callback(&traceLog); });
}

int errnoOf(int averror)
{
    // AVERROR(e) is -e; FFmpeg's own codes are tags far below any errno.
    return averror < 0 && averror > -4096 ? -averror : 0;
}

std::string errorText(int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

} // namespace quorvel::recorder::ffmpeg
