#include "core/forms/GuardedApplication.h"
#include "core/LogError.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverReporting([&] { return QApplication::notify(receiver, event); });
}

bool GuardedApplication::deliverReporting(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The last action could not be completed. "));
        return true;
    }
}
