/*
 * Routes message boxes through one shared host pointer, falling back to a scripted host while none
 * is installed. The scripted host records what it was asked and takes replies from queues, so
 * nothing waits for a user. ScopedMessageHost swaps the pointer for a scope.
 */
#include "platform/MessageHost.h"

namespace {
ScriptedMessageHost g_fallback;
MessageHost* g_current = nullptr;
}

MessageHost& MessageHost::current() { return g_current ? *g_current : g_fallback; }
void MessageHost::install(MessageHost* host) { g_current = host; }

int MsgBox(const QString& text, int flags, const QString& title)
{
    return MessageHost::current().msgBox(text, flags, title);
}

int ScriptedMessageHost::firstButton(int flags)
{
    // The low three bits hold the button set, so icon and default-button flags drop out: YesNo +
    // Question is 4 + 32 = 36, and 36 & 7 = 4 gives Yes.
    switch (flags & 7) {
    case Msg::OKCancel: return Msg::OK;
    case Msg::AbortRetryIgnore: return Msg::Abort;
    case Msg::YesNoCancel:
    case Msg::YesNo: return Msg::Yes;
    case Msg::RetryCancel: return Msg::Retry;
    default: return Msg::OK;
    }
}

int ScriptedMessageHost::msgBox(const QString& text, int flags, const QString& title)
{
    shown.push_back({text, flags, title});
    if (m_answers.empty()) return firstButton(flags);
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

std::optional<QString> ScriptedMessageHost::inputBox(const QString& prompt, const QString&, const QString& defaultText)
{
    prompts << prompt;
    if (m_inputs.empty()) return defaultText;
    // A queued nullopt is a scripted cancel; an empty queue accepts the default text.
    const bool cancelled = !m_inputs.front().has_value();
    const QString text = cancelled ? QString() : *m_inputs.front();
    m_inputs.pop_front();
    if (cancelled) return std::nullopt;
    return text;
}

QString ScriptedMessageHost::openFileName(const QString&, const QString&, const QString&)
{
    if (m_files.empty()) return QString();
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedMessageHost::saveFileName(const QString& title, const QString& folder, const QString& filter)
{
    return openFileName(title, folder, filter);
}

ScopedMessageHost::ScopedMessageHost(MessageHost& host) : m_previous(g_current) { MessageHost::install(&host); }
// Nested scopes must end in reverse order.
ScopedMessageHost::~ScopedMessageHost() { MessageHost::install(m_previous); }
