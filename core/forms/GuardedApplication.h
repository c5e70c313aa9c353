#pragma once
// The application object of the three programs. A failure that leaves an event handler (a typed
// amount beyond what an amount can hold, a lost database) is shown and logged through the
// message routine, and the program goes on with its windows and what they hold; an exception
// that reached Qt's event loop would end the program at once.
#include <QApplication>
#include <functional>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; a failure is reported, and counts as handled.
    static bool deliverReporting(const std::function<bool()>& deliver);
};
