#include "vexmira_view.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/show_message.h"
#include "engine/drag_zoom.h"
#include "print_job.h"
#include "print_preview.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "settings_dlg.h"

CVexmiraView::CVexmiraView(QWidget* parent) : QFrame(parent), m_documentTitle(LoadString(AFX_IDS_UNTITLED))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

CVexmiraView::~CVexmiraView() = default;

QPrinter& CVexmiraView::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

QPoint CVexmiraView::ClientPoint(const QPoint& widgetPoint) const
{
    return widgetPoint - contentsRect().topLeft();
}

void CVexmiraView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.setClipRect(client);
    if (m_state.m_bDragging != 0 || client.isEmpty()) {
        painter.fillRect(client, Qt::black);
        return;
    }

    // One grid point per device pixel, also on screens that scale widgets.
    const qreal ratio = devicePixelRatioF();
    const QSize area(qRound(client.width() * ratio), qRound(client.height() * ratio));
    m_picture.Update(m_state);
    if (m_screenImage.size() != area || m_nScreenImageCompute != m_picture.ComputeCount()) {
        m_screenImage = m_picture.Map(area, CJuliaPicture::Surface::Screen);
        m_screenImage.setDevicePixelRatio(ratio);
        m_nScreenImageCompute = m_picture.ComputeCount();
    }
    if (m_screenImage.isNull())
        painter.fillRect(client, Qt::black);
    else
        painter.drawImage(client.topLeft(), m_screenImage);
}

void CVexmiraView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = ClientPoint(event->position().toPoint());
    const QSize client = ClientSize();
    if (event->button() == Qt::LeftButton) {
        // Qt keeps sending the mouse to the widget that took the press until
        // the button is released, wherever the pointer goes.
        if (vexmira::BeginDragZoom(m_state, {client.width(), client.height()}, p.x(), p.y()))
            setCursor(Qt::CrossCursor);
    } else if (event->button() == Qt::RightButton) {
        if (!QRect(QPoint(0, 0), client).contains(p))
            return;
        if (RunSettingsDialog(m_state, this))
            update();
    }
}

void CVexmiraView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_state.m_bDragging == 0)
        return;
    const QPoint p = ClientPoint(event->position().toPoint());
    const QSize client = ClientSize();
    vexmira::EndDragZoom(m_state, {client.width(), client.height()}, p.x(), p.y());
    unsetCursor();
    update();
}

// The second press of a double click starts nothing; its release then finds
// no drag open.
void CVexmiraView::mouseDoubleClickEvent(QMouseEvent*) {}

void CVexmiraView::DrawPage(QPainter& painter, QSize clientSize)
{
    if (m_state.m_bDragging != 0)
        return;
    m_picture.Update(m_state);
    const QImage image = m_picture.Map(clientSize, CJuliaPicture::Surface::Paper);
    if (image.isNull())
        return;
    // Qt's PDF output, behind both print to file and the print queues, stores
    // colour images as JPEG, whose colour planes are kept at half resolution.
    // At twice the size, drawn at half scale, each picture pixel is a 2 x 2
    // block of its own and keeps its colour.
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Pdf) {
        painter.save();
        painter.scale(0.5, 0.5);
        painter.drawImage(QPoint(0, 0), image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        painter.restore();
    } else {
        painter.drawImage(QPoint(0, 0), image);
    }
}

bool CVexmiraView::PrintOn(QPrinter& printer, int fromPage)
{
    return RunPrintJob(printer, fromPage);
}

bool CVexmiraView::RunPrintJob(QPrinter& printer, int fromPage)
{
    const QSize clientSize = ClientSize();
    CPrintJob job(printer, window(), m_documentTitle);
    const CPrintJob::Result result =
        job.Run(fromPage, [this, clientSize](QPainter& painter) { DrawPage(painter, clientSize); });
    if (result == CPrintJob::Result::Refused) {
        ShowMessage(window(), AFX_IDP_FAILED_TO_START_PRINT);
        return false;
    }
    return result == CPrintJob::Result::Printed || result == CPrintJob::Result::Empty;
}

void CVexmiraView::OnFilePrint()
{
    QPrinter& printer = Printer();
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, 65535);
    QPrintDialog dialog(&printer, window());
    dialog.setMinMax(1, 65535);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int fromPage = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 1;
    RunPrintJob(printer, fromPage);
}

bool CVexmiraView::OnFilePrintDirect(const QString& printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (info.isNull()) {
            ShowMessage(window(), AFX_IDP_FAILED_TO_START_PRINT);
            return false;
        }
        printer.setPrinterName(info.printerName());
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // No default printer: ask after all, as the print dialog would.
        QPrintDialog dialog(&printer, window());
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        if (dialog.exec() != QDialog::Accepted)
            return true;
    }
    return RunPrintJob(printer, 1);
}

void CVexmiraView::OnFilePrintSetup()
{
    // Qt's print dialog doubles as the set-up dialog: it chooses the printer
    // (or the PDF file, which is the only printer a system without print
    // queues has) and its properties, and prints nothing here.
    QPrinter& printer = Printer();
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(PromptTooltip(ID_FILE_PRINT_SETUP));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setText(LoadString(IDS_PRINT_SETUP_OK));
        }
    }
    dialog.exec();
}

void CVexmiraView::SetPreviewPages(unsigned pages)
{
    if (pages == m_nPreviewPages)
        return;
    m_nPreviewPages = pages;
    emit previewPagesChanged(pages);
}

void CVexmiraView::OnFilePrintPreview()
{
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (!CPrintPreview::Open(frame, this))
        ShowMessage(window(), AFX_IDP_COMMAND_FAILURE);
}
