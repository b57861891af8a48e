#include "print_job.h"

#include <algorithm>

#ifdef VEXMIRA_HAVE_CUPS
#include <cups/cups.h>
#endif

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

bool IsPdfFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

// The driver's default resolution of a CUPS queue, 0 when CUPS does not
// answer (no scheduler running, an unknown queue, no resolution default).
int DriverDefaultResolution(const QString& printerName)
{
#ifdef VEXMIRA_HAVE_CUPS
    const QByteArray name = printerName.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (dest == nullptr)
        return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* value = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            int yres = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int xres = ippGetResolution(value, 0, &yres, &units);
            dpi = units == IPP_RES_PER_CM ? static_cast<int>(xres * 2.54 + 0.5) : xres;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return std::max(dpi, 0);
#else
    Q_UNUSED(printerName);
    return 0;
#endif
}

// What the status box names after "en la": the queue, or for a PDF file
// (which has no printer name) the string table's name for it.
QString PrinterName(const QPrinter& printer)
{
    if (IsPdfFile(printer) || printer.printerName().isEmpty())
        return LoadString(IDS_PRINT_TO_PDF);
    return printer.printerName();
}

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
    JobScope(QWidget* mainWindow, CPrintStatusDlg& status) : m_pMainWindow(mainWindow), m_status(status)
    {
        if (m_pMainWindow)
            m_pMainWindow->setEnabled(false);
        m_status.adjustSize();
        if (m_pMainWindow && m_pMainWindow->isVisible()) {
            m_status.move(m_pMainWindow->geometry().center() - m_status.rect().center());
            m_status.winId();
            if (QWindow* box = m_status.windowHandle())
                box->setTransientParent(m_pMainWindow->windowHandle());
        }
        m_status.show();
        QCoreApplication::processEvents();
    }
    ~JobScope()
    {
        if (m_pMainWindow)
            m_pMainWindow->setEnabled(true);
        m_status.hide();
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    QWidget* m_pMainWindow;
    CPrintStatusDlg& m_status;
};

}  // namespace

QSize PrintedPictureSize(QSize client, QSize printable)
{
    // The paper picture reaches one pixel past the client area: grid column
    // W and row 0 land there.
    if (client.isEmpty() || (client.width() < printable.width() && client.height() < printable.height()))
        return client;
    const double scale = std::min(static_cast<double>(printable.width() - 1) / client.width(),
                                  static_cast<double>(printable.height() - 1) / client.height());
    return QSize(std::max(1, static_cast<int>(client.width() * scale)),
                 std::max(1, static_cast<int>(client.height() * scale)));
}

int ChoosePrintResolution(int driverDefault, const QList<int>& supported)
{
    if (driverDefault > 0)
        return driverDefault;
    QList<int> usable;
    std::copy_if(supported.begin(), supported.end(), std::back_inserter(usable), [](int dpi) { return dpi > 0; });
    if (usable.isEmpty())
        return kPdfResolution;
    std::sort(usable.begin(), usable.end());
    const auto reaching = std::lower_bound(usable.begin(), usable.end(), kPdfResolution);
    return reaching != usable.end() ? *reaching : usable.back();
}

int PrintResolutionOf(const QPrinter& printer)
{
    if (IsPdfFile(printer))
        return kPdfResolution;
    return ChoosePrintResolution(DriverDefaultResolution(printer.printerName()),
                                 QPrinterInfo::printerInfo(printer.printerName()).supportedResolutions());
}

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
    : m_printer(printer), m_pMainWindow(mainWindow), m_strJobName(JobName(documentTitle))
{
}

QString CPrintJob::JobName(const QString& documentTitle)
{
    return documentTitle.left(kMaxJobNameLength);
}

CPrintJob::Result CPrintJob::Run(int fromPage, const std::function<void(QPainter&)>& drawPage)
{
    m_printer.setDocName(m_strJobName);
    m_printer.setResolution(PrintResolutionOf(m_printer));
    CPrintStatusDlg status(m_strJobName, PrinterName(m_printer), Destination(m_printer));
    JobScope scope(m_pMainWindow, status);

    // The picture is the only page, so a range that starts later prints
    // nothing: the job ends normally before any page (or file) is started.
    if (fromPage > 1)
        return Result::Empty;

    QPainter painter;
    if (!painter.begin(&m_printer))
        return Result::Refused;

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
