#include "print_job.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <QWindow>

#include "print_status_dlg.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

constexpr int kMaxJobNameLength = 31;

QString Destination(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return LoadString(AFX_IDS_PRINTTOFILE).arg(QFileInfo(printer.outputFileName()).fileName());
    // A queue has no port here; its location is the nearest thing.
    const QString location = QPrinterInfo::printerInfo(printer.printerName()).location();
    return location.isEmpty() ? QString() : LoadString(AFX_IDS_PRINTONPORT).arg(location);
}

// Disables the main window and shows the status box for as long as it lives.
class JobScope {
public:
    JobScope(QWidget* mainWindow, CPrintStatusDlg& status) : m_mainWindow(mainWindow), m_status(status)
    {
        if (m_mainWindow)
            m_mainWindow->setEnabled(false);
        m_status.adjustSize();
        if (m_mainWindow && m_mainWindow->isVisible()) {
            m_status.move(m_mainWindow->geometry().center() - m_status.rect().center());
            m_status.winId();
            if (QWindow* box = m_status.windowHandle())
                box->setTransientParent(m_mainWindow->windowHandle());
        }
        m_status.show();
        QCoreApplication::processEvents();
    }
    ~JobScope()
    {
        if (m_mainWindow)
            m_mainWindow->setEnabled(true);
        m_status.hide();
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    QWidget* m_mainWindow;
    CPrintStatusDlg& m_status;
};

}  // namespace

// Output to a file cannot be called back once begun, so what was written of an
// aborted job is removed rather than left looking like a finished one.
void CPrintJob::Abort(QPainter& painter)
{
    const bool aborted = m_printer.abort();
    if (painter.isActive())
        painter.end();
    if (!aborted && !m_printer.outputFileName().isEmpty())
        QFile::remove(m_printer.outputFileName());
}

CPrintJob::CPrintJob(QPrinter& printer, QWidget* mainWindow, const QString& documentTitle)
    : m_printer(printer), m_mainWindow(mainWindow), m_jobName(JobName(documentTitle))
{
}

QString CPrintJob::JobName(const QString& documentTitle)
{
    return documentTitle.left(kMaxJobNameLength);
}

CPrintJob::Result CPrintJob::Run(int fromPage, const std::function<void(QPainter&)>& drawPage)
{
    m_printer.setDocName(m_jobName);
    CPrintStatusDlg status(m_jobName, m_printer.printerName(), Destination(m_printer));
    JobScope scope(m_mainWindow, status);

    QPainter painter;
    if (!painter.begin(&m_printer))
        return Result::Refused;

    // The picture is the only page, so a range that starts later prints
    // nothing and the job ends normally, empty.
    if (fromPage > 1) {
        painter.end();
        return Result::Empty;
    }

    status.SetPage(1);
    drawPage(painter);
    QCoreApplication::processEvents();
    if (status.IsAborted()) {
        Abort(painter);
        return Result::Cancelled;
    }
    if (!painter.end()) {
        Abort(painter);
        return Result::Failed;
    }
    return Result::Printed;
}
