/*
 * Keeps one sink and the last text in function-local statics; show records the text before passing
 * it to the sink.
 */
#include "platform/StatusLine.h"
#include <utility>

namespace StatusLine {
namespace {
Sink& sink()
{
    static Sink s;
    return s;
}
QString& lastText()
{
    static QString t;
    return t;
}
}  // namespace

Sink setSink(Sink s) { return std::exchange(sink(), std::move(s)); }

void show(const QString& text)
{
    lastText() = text;
    if (sink()) sink()(text);
}

QString last() { return lastText(); }

}  // namespace StatusLine
