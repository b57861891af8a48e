#ifndef VEXMIRA_UI_PRINT_HELPER_H
#define VEXMIRA_UI_PRINT_HELPER_H

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

// Printing, print set-up and print preview for one window. It holds the
// printer chosen in this run, the preview's one-or-two-pages choice and the
// routine that paints the page; whoever shows the picture hands that routine
// over and knows nothing else of printing.
class CPrintHelper : public QObject {
    Q_OBJECT

public:
    // Paints the one page onto a painter whose device is the printer (or the
    // preview of it), at the top left of the printable area.
    using PagePainter = std::function<void(QPainter&)>;

    // window: the main window, owner of the dialogs and, for the preview, the
    // QMainWindow whose central widget the preview replaces.
    CPrintHelper(QWidget* window, PagePainter paintPage, QObject* parent = nullptr);
    ~CPrintHelper() override;

    // The printer that printing and preview use, chosen in the print and
    // print set-up dialogs; kept for this run only.
    QPrinter& Printer();

    void PaintPage(QPainter& painter) const;

    // Prints one job on printer without a dialog: fromPage 0 or 1 prints the
    // picture, a later first page gives an empty job.
    bool PrintOn(QPrinter& printer, int fromPage = 1);

    // Name of the document, used as the print job's name.
    void SetDocumentTitle(const QString& title) { m_strDocumentTitle = title; }

    // One or two pages in the print preview; 0 when never chosen.
    unsigned PreviewPages() const { return m_nPreviewPages; }
    void SetPreviewPages(unsigned pages);

public slots:
    // "&Imprimir...": print after the print dialog.
    void OnFilePrint();
    // Print at once, without a dialog, to the named printer (the default
    // printer when the name is empty); used by the command-line requests.
    // False when the picture could not be printed (after its message).
    bool OnFilePrintDirect(const QString& printerName = QString());
    // "&Presentación preliminar".
    void OnFilePrintPreview();
    // "Con&figurar impresora...".
    void OnFilePrintSetup();

signals:
    // The user switched the preview between one and two pages.
    void previewPagesChanged(unsigned pages);

private:
    QWidget* m_pWindow;
    PagePainter m_paintPage;
    QString m_strDocumentTitle;
    std::unique_ptr<QPrinter> m_printer;
    unsigned m_nPreviewPages = 0;
};

#endif
