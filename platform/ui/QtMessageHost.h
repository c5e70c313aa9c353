#pragma once
// The program's message host: Qt's standard dialogs behind the Windows-style interface,
// so logic asks the same questions in the program as under the scripted host in tests.
#include "platform/MessageHost.h"

class QMessageBox;

class QtMessageHost : public MessageHost {
public:
    // Message text is shown as plain text: a "<" in a record never turns into markup.
    int msgBox(const QString& text, int flags, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    // A filter whose first pattern is "*.ext" makes "ext" the default suffix of saved names;
    // folder may name a proposed file.
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter) override;
    void beep() override;

    // The box msgBox would show, unshown: buttons, icon, default and escape button set from
    // the flags. The answer of a clicked button is answerOf(box).
    static QMessageBox* buildBox(const QString& text, int flags, const QString& title);
    static int answerOf(const QMessageBox& box);
};
