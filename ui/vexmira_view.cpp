#include "vexmira_view.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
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

CVexmiraView::CVexmiraView(QWidget* parent) : QFrame(parent), m_strDocumentTitle(LoadString(AFX_IDS_UNTITLED))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    // The keyboard's way to the parameters dialog (the Menu key, Shift+F10)
    // needs the focus.
    setFocusPolicy(Qt::StrongFocus);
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

    // The grid is mapped onto the client area in its own (logical) pixels,
    // the ones the mouse reports; on a scaled screen each of them then
    // becomes its block of device pixels, so the picture looks the same at
    // any ratio instead of turning into a lattice of device pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize device(qRound(client.width() * ratio), qRound(client.height() * ratio));
    m_picture.Update(m_state);
    if (m_screenImage.size() != device || m_nScreenImageCompute != m_picture.ComputeCount()) {
        m_screenImage = m_picture.Map(client.size(), CJuliaPicture::Surface::Screen);
        if (!m_screenImage.isNull() && device != client.size())
            m_screenImage = m_screenImage.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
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
        // The dialog takes the mouse from an open drag, whose release would
        // then never come.
        CancelDrag();
        if (!QRect(QPoint(0, 0), client).contains(p))
            return;
        OpenSettings();
    }
}

void CVexmiraView::OpenSettings()
{
    if (RunSettingsDialog(m_state, this))
        update();
}

void CVexmiraView::CancelDrag()
{
    if (!vexmira::CancelDragZoom(m_state))
        return;
    unsetCursor();
    update();
}

// The right press has opened the dialog already; only the keyboard's context
// menu request (the Menu key) opens it here.
void CVexmiraView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    CancelDrag();
    OpenSettings();
}

// X11 turns the Menu key into a context menu request, but not Shift+F10.
void CVexmiraView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        CancelDrag();
        OpenSettings();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CVexmiraView::focusOutEvent(QFocusEvent* event)
{
    CancelDrag();
    QFrame::focusOutEvent(event);
}

void CVexmiraView::hideEvent(QHideEvent* event)
{
    CancelDrag();
    QFrame::hideEvent(event);
}

void CVexmiraView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelDrag();
    QFrame::changeEvent(event);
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
    // images as JPEG unless told otherwise; every printed grid point must
    // keep its exact colour.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QPoint(0, 0), image);
}

bool CVexmiraView::PrintOn(QPrinter& printer, int fromPage)
{
    return RunPrintJob(printer, fromPage);
}

bool CVexmiraView::RunPrintJob(QPrinter& printer, int fromPage)
{
    const QSize clientSize = ClientSize();
    CPrintJob job(printer, window(), m_strDocumentTitle);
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
