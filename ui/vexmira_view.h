#ifndef VEXMIRA_UI_VEXMIRA_VIEW_H
#define VEXMIRA_UI_VEXMIRA_VIEW_H

#include <memory>

#include <QFrame>
#include <QImage>
#include <QString>

#include "engine/fractal_state.h"
#include "julia_picture.h"

class QPainter;
class QPrinter;

// The window that shows the picture. It owns the fractal state; the picture
// is computed only when the state has changed and kept for later repaints.
class CVexmiraView : public QFrame {
    Q_OBJECT

public:
    explicit CVexmiraView(QWidget* parent = nullptr);
    ~CVexmiraView() override;

    vexmira::FractalState& State() { return m_state; }
    const vexmira::FractalState& State() const { return m_state; }

    // The client area: inside the sunken edge.
    QSize ClientSize() const { return contentsRect().size(); }

    // Draws one printer page: the picture mapped onto clientSize printer
    // pixels at the top left of the printable area. Printing and preview both
    // come here.
    void DrawPage(QPainter& painter, QSize clientSize);

    // Prints one job on printer without a dialog: fromPage 0 or 1 prints the
    // picture, a later first page gives an empty job.
    bool PrintOn(QPrinter& printer, int fromPage = 1);

    // Name of the document, used as the print job's name.
    void SetDocumentTitle(const QString& title) { m_strDocumentTitle = title; }

    // The printer that printing and preview use, chosen in the print and
    // print set-up dialogs; kept for this run only.
    QPrinter& Printer();

    // One or two pages in the print preview; 0 when never chosen.
    unsigned PreviewPages() const { return m_nPreviewPages; }
    void SetPreviewPages(unsigned pages);

    const CJuliaPicture& Picture() const { return m_picture; }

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPoint ClientPoint(const QPoint& widgetPoint) const;
    void OpenSettings();
    void CancelDrag();
    bool RunPrintJob(QPrinter& printer, int fromPage);

    vexmira::FractalState m_state;
    CJuliaPicture m_picture;
    // The last screen image, reused while neither the picture nor the client
    // size changes (uncovering the window costs one copy).
    QImage m_screenImage;
    std::uint64_t m_nScreenImageCompute = 0;
    QString m_strDocumentTitle;
    std::unique_ptr<QPrinter> m_printer;
    unsigned m_nPreviewPages = 0;
};

#endif
