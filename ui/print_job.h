#ifndef VEXMIRA_UI_PRINT_JOB_H
#define VEXMIRA_UI_PRINT_JOB_H

#include <functional>

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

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

    // fromPage 0 means all pages.
    Result Run(int fromPage, const std::function<void(QPainter&)>& drawPage);

private:
    void Abort(QPainter& painter);

    QPrinter& m_printer;
    QWidget* m_mainWindow;
    QString m_jobName;
};

#endif
