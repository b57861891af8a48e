/*
 * Builds on Qt's print dialogs and CPrintJob. The print command configures the kept printer
 * through the dialog, then PrintOn runs one job that paints the page with the stored routine. The
 * direct command builds a fresh printer for a named or default queue. Set-up only adjusts the kept
 * printer, and preview opens CPrintPreview with this helper. A refused job or a failed preview is
 * reported in a message box.
 */
#include "print_helper.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/show_message.h"
#include "print_job.h"
#include "print_preview.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

CPrintHelper::CPrintHelper(QWidget* window, PagePainter paintPage, QObject* parent)
    : QObject(parent),
      m_pWindow(window),
      m_paintPage(std::move(paintPage)),
      m_strDocumentTitle(LoadString(AFX_IDS_UNTITLED))
{
}

CPrintHelper::~CPrintHelper() = default;

QPrinter& CPrintHelper::Printer()
{
    // Created on first use and then kept, so choices made in the print or set-up dialog carry over
    // to later prints and to the preview.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CPrintHelper::PaintPage(QPainter& painter) const
{
    // With no routine, the page is left blank.
    if (m_paintPage)
        m_paintPage(painter);
}

bool CPrintHelper::PrintOn(QPrinter& printer, int fromPage)
{
    CPrintJob job(printer, m_pWindow, m_strDocumentTitle);
    const CPrintJob::Result result = job.Run(fromPage, [this](QPainter& painter) { PaintPage(painter); });
    // Only a refused job gets a message here; a cancelled or failed job returns false without one.
    if (result == CPrintJob::Result::Refused) {
        ShowMessage(m_pWindow, AFX_IDP_FAILED_TO_START_PRINT);
        return false;
    }
    // An empty job counts as success: a range starting after page one prints nothing, which is
    // what was asked.
    return result == CPrintJob::Result::Printed || result == CPrintJob::Result::Empty;
}

void CPrintHelper::OnFilePrint()
{
    QPrinter& printer = Printer();
    // The range is reset on every print, so an earlier page range does not reappear in the dialog.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, 65535);
    QPrintDialog dialog(&printer, m_pWindow);
    dialog.setMinMax(1, 65535);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an explicit page range passes its first page on: pages 2 to 5 give fromPage 2, which
    // PrintOn turns into an empty job.
    const int fromPage = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 1;
    PrintOn(printer, fromPage);
}

bool CPrintHelper::OnFilePrintDirect(const QString& printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        // A named printer that is not known stops here with the same message as a refused job.
        if (info.isNull()) {
            ShowMessage(m_pWindow, AFX_IDP_FAILED_TO_START_PRINT);
            return false;
        }
        printer.setPrinterName(info.printerName());
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // No default printer: ask after all, as the print dialog would.
        QPrintDialog dialog(&printer, m_pWindow);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        // Declining the dialog is not a failure, so it returns true with nothing printed.
        if (dialog.exec() != QDialog::Accepted)
            return true;
    }
    return PrintOn(printer, 1);
}

void CPrintHelper::OnFilePrintSetup()
{
    // Qt's print dialog doubles as the set-up dialog: it chooses the printer
    // (or the PDF file, which is the only printer a system without print
    // queues has) and its properties, and prints nothing here.
    QPrinter& printer = Printer();
    QPrintDialog dialog(&printer, m_pWindow);
    dialog.setWindowTitle(PromptTooltip(ID_FILE_PRINT_SETUP));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Relabels the dialog's accept button, since here the dialog only stores the printer's
    // settings.
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setText(LoadString(IDS_PRINT_SETUP_OK));
        }
    }
    dialog.exec();
}

void CPrintHelper::SetPreviewPages(unsigned pages)
{
    // Setting the same count again emits nothing, so listeners react only to real switches.
    if (pages == m_nPreviewPages)
        return;
    m_nPreviewPages = pages;
    emit previewPagesChanged(pages);
}

void CPrintHelper::OnFilePrintPreview()
{
    // The preview needs the window to be a QMainWindow; any other window gets the command-failure
    // message.
    if (!CPrintPreview::Open(qobject_cast<QMainWindow*>(m_pWindow), this))
        ShowMessage(m_pWindow, AFX_IDP_COMMAND_FAILURE);
}
