#pragma once
// Everything logic may ask of the user goes through here: the program installs the Qt host,
// tests a scripted one, so every procedure runs headless with set answers.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace Msg {
// Buttons, icons and answers are Windows' own numbers.
enum Flags : int {
    OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    Critical = 16, Question = 32, Exclamation = 48, Information = 64,
    DefaultButton2 = 256, DefaultButton3 = 512,
};
enum Answer : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

// A plain message box: the text exactly as written, line breaks kept, and no error-log row
// whatever the icon. Notices and questions that are not errors to be logged use this; the
// message routine (LogError::ErrMsgBox) is for what must be logged or reports an error.
int MsgBox(const QString& text, int flags = Msg::OKOnly, const QString& title = QString());

class MessageHost {
public:
    virtual ~MessageHost() = default;
    virtual int msgBox(const QString& text, int flags, const QString& title) = 0;
    // nullopt when the user cancels (the caller then sees an empty text, as InputBox gives).
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // Empty when cancelled. filter is Qt's form: "Databases (*.mdb);;All files (*)".
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    virtual void beep() {}

    static MessageHost& current();
    // The host stays owned by the caller; nullptr restores the default (a scripted host that
    // answers every box with its first button, so nothing ever blocks).
    static void install(MessageHost* host);
};

// A host for tests: answers are taken from a queue in order; each box shown is recorded.
class ScriptedMessageHost : public MessageHost {
public:
    struct Shown { QString text; int flags; QString title; };

    void answer(int button) { m_answers.push_back(button); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void answerFile(QString path) { m_files.push_back(std::move(path)); }

    int msgBox(const QString& text, int flags, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    void beep() override { ++beeps; }

    std::vector<Shown> shown;      // message boxes, in order
    QStringList prompts;           // input box prompts, in order
    int beeps = 0;
    // What a box answers when the queue is empty: its first button.
    static int firstButton(int flags);

private:
    std::deque<int> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
};

// Installs a host for the life of a scope and puts the previous one back.
class ScopedMessageHost {
public:
    explicit ScopedMessageHost(MessageHost& host);
    ~ScopedMessageHost();
    ScopedMessageHost(const ScopedMessageHost&) = delete;
    ScopedMessageHost& operator=(const ScopedMessageHost&) = delete;
private:
    MessageHost* m_previous;
};
