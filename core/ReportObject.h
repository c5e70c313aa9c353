#pragma once
// What every report object of the ledger, the reports, payables and checks offers the report
// engine and its preview: print_report, which writes the whole report into a clsReport and can
// be called again at any time (the preview prints on paper and refreshes through it), and a
// release routine that runs when the last reference to the object goes.
//
// Ownership: report objects live in std::shared_ptr made by makeReportObject<T>(...), so that
// the release routine runs. While a preview shows a run it holds the object and the run's
// clsReport; closing the preview releases both. A report object keeps the clsReport of its run
// (newRun()): releasing that clsReport clears gReportStop, which must not happen before the
// object itself is released.
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class clsReport;

class ReportObject : public std::enable_shared_from_this<ReportObject> {
public:
    virtual ~ReportObject();

    // Writes the whole report through report.Send / NewPage and ends it with report.EndDoc().
    // Starts from nothing on every call (counters, totals, page number).
    virtual void print_report(clsReport& report) = 0;

    // Set by the option dialog's CANCEL (with gReportStop).
    bool Cancel = false;

    // The run's clsReport made by newRun(); null before the first run.
    const std::shared_ptr<clsReport>& report() const { return m_report; }

    // The deleter of makeReportObject: runs onRelease(), then deletes the object.
    static void release(ReportObject* object);

    // The loop that brings an option dialog back after its preview closes: unless gReportStop
    // is set now, start (typically "a new object of my class, entry method with false") is
    // posted to the event loop, so that no window opens from inside a release. It does not run
    // once the program is quitting, and waits while another report is being built. Errors it
    // raises are reported at the run's edge (RunReport).
    static void postReopen(std::function<void()> start);

protected:
    ReportObject() = default;

    // The release routine: runs while the object is still whole, before it is deleted. It may
    // test gReportStop and call postReopen; it must not show a window itself.
    virtual void onRelease() {}

    // Starts a run: a new clsReport kept by this object (the previous run's is released).
    clsReport& newRun();
    // A run into a new preview captioned reportName, the preview holding this object.
    clsReport& newPreviewRun(const QString& reportName);
    // The whole report printed at once into such a run, in the given font (empty: the printer's):
    // the run-once lists that show their preview as soon as they are made.
    void printInNewPreview(const QString& reportName, const QString& fontName = QString());

private:
    std::shared_ptr<clsReport> m_report;
    bool m_releasedByDeleter = false;
};

template <class T, class... Args>
std::shared_ptr<T> makeReportObject(Args&&... args)
{
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &ReportObject::release);
}
