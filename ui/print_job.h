#ifndef VEXMIRA_UI_PRINT_JOB_H
#define VEXMIRA_UI_PRINT_JOB_H

#include <functional>

#include <QList>
#include <QSize>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

// The resolution of a PDF file, which has no driver to say: the default
// 640 x 480 client area prints about 10.8 cm wide.
inline constexpr int kPdfResolution = 150;

// The resolution, in dots per inch, at which a job runs, so that client
// pixels count as the printer's own pixels: the driver's default when it
// names one (driverDefault > 0); otherwise the lowest of its supported
// resolutions that reaches kPdfResolution, or its highest if none does;
// kPdfResolution when the driver says nothing at all.
int ChoosePrintResolution(int driverDefault, const QList<int>& supported);

// ChoosePrintResolution for printer: a PDF file gets kPdfResolution; a print
// queue what its driver reports (CUPS, where the program was built with it).
int PrintResolutionOf(const QPrinter& printer);

// The area, in printer pixels, onto which the picture of a client area of
// client pixels is printed: the client size itself when the picture (with
// its extra column and row) fits on the printable area, otherwise the
// largest area of the same shape that does.
QSize PrintedPictureSize(QSize client, QSize printable);

// One print job of one page. The main window is disabled and a status box
// shown while it runs; both are undone on every way out.
class CPrintJob {
public:
    enum class Result {
        Printed,    // the page went to the printer
        Empty,      // the chosen range starts after the only page
        Cancelled,  // "Cancelar" in the status box; the job was aborted
        Refused,    // the printer would not start the document
        Failed,     // the page could not be finished; the job was aborted
    };

    CPrintJob(QPrinter& printer, QWidget* mainWindow, const QString& documentTitle);

    // The document title cut to the 31 characters a job name may have.
    static QString JobName(const QString& documentTitle);

    // fromPage 0 means all pages. The job sets the printer's resolution
    // (PrintResolutionOf) before it starts.
    Result Run(int fromPage, const std::function<void(QPainter&)>& drawPage);

private:
    void Abort(QPainter& painter);

    QPrinter& m_printer;
    QWidget* m_pMainWindow;
    QString m_strJobName;
};

#endif
