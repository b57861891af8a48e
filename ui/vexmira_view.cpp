#include "vexmira_view.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QRubberBand>
#include <QStyleHints>
#include <QWheelEvent>

#include "app/file_dialog.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/palette_fault_text.h"
#include "app/show_message.h"
#include "engine/core/drag_zoom.h"
#include "engine/core/palette.h"
#include "engine/core/palette_file.h"
#include "engine/core/view_moves.h"
#include "engine/view/drag_fields.h"
#include "go_to_dlg.h"
#include "iterations_dlg.h"
#include "print_job.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "settings_dlg.h"
#include "view_clipboard.h"

namespace {

std::chrono::milliseconds g_waitBudget(100);

// One notch of an ordinary wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// More decimals than a float has never tell two grid points apart.
constexpr int kMaxPointerDecimals = 9;
// Past this many significant digits the pane shows the pointer's place in
// the window rather than its coordinates.
constexpr int kMaxPointerDigits = 20;

// Decimals that show the difference between neighbouring grid points whose
// spacing is step: one more than the position of step's first digit.
int DecimalsFor(double step)
{
    step = std::abs(step);
    if (!std::isfinite(step) || step == 0.0)
        return kMaxPointerDecimals;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step))) + 1, 0, kMaxPointerDecimals);
}

}  // namespace

CVexmiraView::CVexmiraView(QWidget* parent)
    : QFrame(parent),
      m_pWorker(std::make_unique<CPictureWorker>()),
      m_pBand(new QRubberBand(QRubberBand::Rectangle, this))
{
    connect(m_pWorker.get(), &CPictureWorker::finished, this, &CVexmiraView::OnWorkerFinished, Qt::QueuedConnection);
    connect(m_pWorker.get(), &CPictureWorker::progressed, this, &CVexmiraView::OnWorkerProgressed,
            Qt::QueuedConnection);
    connect(
        m_pWorker.get(), &CPictureWorker::failed, this, [this](quint64 number) { OnWorkerFailed(number); },
        Qt::QueuedConnection);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer's pane follows the mouse also without a button held.
    setMouseTracking(true);
    // The keys (zoom, move, the parameters dialog) need the focus.
    setFocusPolicy(Qt::StrongFocus);
    m_pBand->hide();
}

// The worker goes first: it stops within one band, and nothing it still
// sends can reach a half-destroyed view.
CVexmiraView::~CVexmiraView()
{
    m_pWorker.reset();
}

void CVexmiraView::SetWaitBudget(std::chrono::milliseconds budget)
{
    g_waitBudget = budget;
}

bool CVexmiraView::IsPictureCurrent() const
{
    return m_picture.IsFor(vexmira::PictureState(m_view), vexmira::PicturePlane(m_view));
}

void CVexmiraView::RequestPicture(Wait wait)
{
    // The state may have been changed from outside (the parameters dialog):
    // the arithmetic follows it.
    vexmira::SettleView(m_view);
    const vexmira::ExplorerView& shown = m_preview ? *m_preview : m_view;
    const vexmira::FractalState state = vexmira::PictureState(shown);
    const vexmira::Plane plane = vexmira::PicturePlane(shown);
    if (state.m_nWidth <= 0 || state.m_nHeight <= 0)
        return;
    if (m_failed && SamePicture(m_failed->first, m_failed->second, state, plane))
        return;
    m_failed.reset();
    if (m_picture.IsFor(state, plane)) {
        // Back at the picture shown (an undo during a computation, say):
        // what is still computing is of no use.
        if (m_bRequested) {
            m_pWorker->Cancel();
            m_bRequested = false;
            EndBackground();
        }
        return;
    }
    // A recent picture (a step back or forth) shows at once.
    if (std::optional<vexmira::GridImage> kept = m_cache.Find(state, plane)) {
        if (m_bRequested) {
            m_pWorker->Cancel();
            m_bRequested = false;
        }
        m_picture.Adopt(state, plane, std::move(*kept));
        EndBackground();
        update();
        emit pictureShown();
        return;
    }
    if (!m_bRequested || !SamePicture(m_requested, m_requestedPlane, state, plane)) {
        m_nRequest = m_pWorker->Request(state, plane);
        m_requested = state;
        m_requestedPlane = plane;
        m_bRequested = true;
        m_bWaited = false;
    }
    if (wait == Wait::Forever || (wait == Wait::Budget && !m_bWaited)) {
        m_bWaited = true;
        const auto timeout = wait == Wait::Forever ? std::chrono::hours(24) : g_waitBudget;
        if (std::optional<CPictureWorker::Picture> picture = m_pWorker->Wait(m_nRequest, timeout)) {
            ShowComputed(std::move(*picture));
            return;
        }
    }
    if (!m_bInBackground) {
        m_bInBackground = true;
        m_nProgress = 0;
        emit progressChanged(0);
    }
}

void CVexmiraView::ShowComputed(CPictureWorker::Picture picture)
{
    m_cache.Keep(picture.state, picture.plane, picture.grid);
    m_picture.Adopt(picture.state, picture.plane, std::move(picture.grid));
    m_bRequested = false;
    EndBackground();
    update();
    emit pictureShown();
}

void CVexmiraView::EndBackground()
{
    if (!m_bInBackground)
        return;
    m_bInBackground = false;
    emit progressChanged(-1);
}

void CVexmiraView::OnWorkerFinished(quint64 number)
{
    if (!m_bRequested || number != m_nRequest)
        return;
    if (std::optional<CPictureWorker::Picture> picture = m_pWorker->Take(number))
        ShowComputed(std::move(*picture));
}

void CVexmiraView::OnWorkerProgressed(quint64 number, int percent)
{
    if (m_bInBackground && m_bRequested && number == m_nRequest) {
        m_nProgress = percent;
        emit progressChanged(percent);
    }
}

// The last picture stays up; the message says why no new one comes.
void CVexmiraView::OnWorkerFailed(quint64 number)
{
    if (!m_bRequested || number != m_nRequest)
        return;
    m_bRequested = false;
    m_failed.emplace(m_requested, m_requestedPlane);
    EndBackground();
    ShowMessage(this, IDS_PICTURE_FAILED);
}

void CVexmiraView::WaitForPicture()
{
    RequestPicture(Wait::Forever);
}

QPointF CVexmiraView::ClientPoint(const QPointF& widgetPoint) const
{
    return widgetPoint - QPointF(contentsRect().topLeft());
}

void CVexmiraView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.setClipRect(client);
    if (client.isEmpty())
        return;

    // The grid is mapped onto the client area in its own (logical) pixels,
    // the ones the mouse reports; on a scaled screen each of them then
    // becomes its block of device pixels, so the picture looks the same at
    // any ratio instead of turning into a lattice of device pixels. The
    // picture stays during a drag, under the rectangle.
    const qreal ratio = devicePixelRatioF();
    const QSize device(qRound(client.width() * ratio), qRound(client.height() * ratio));
    RequestPicture(Wait::Budget);
    if (m_screenImage.size() != device || m_nScreenImageCompute != m_picture.ComputeCount()) {
        // A grid that follows the window has a point per device pixel.
        const QSize mapped = m_bGridFollowsWindow ? device : client.size();
        m_screenImage = m_picture.Map(mapped, CJuliaPicture::Surface::Screen);
        if (!m_screenImage.isNull() && device != mapped)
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
    const QPoint p = ClientPoint(event->position()).toPoint();
    const QSize client = ClientSize();
    if (event->button() == Qt::LeftButton) {
        // Qt keeps sending the mouse to the widget that took the press until
        // the button is released, wherever the pointer goes.
        if (vexmira::BeginDragZoom(m_view.state, {client.width(), client.height()}, p.x(), p.y())) {
            m_pressPoint = p;
            HideBand();
            setCursor(Qt::CrossCursor);
        }
    } else if (event->button() == Qt::RightButton) {
        // The dialog takes the mouse from an open drag, whose release would
        // then never come.
        CancelDrag();
        if (!QRect(QPoint(0, 0), client).contains(p))
            return;
        OpenSettings();
    }
}

void CVexmiraView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = ClientPoint(event->position());
    ShowPointer(p);
    if (m_view.state.m_bDragging != 0)
        ShowBand(p.toPoint());
}

void CVexmiraView::leaveEvent(QEvent* event)
{
    m_bPointerInside = false;
    emit pointerTextChanged(QString());
    QFrame::leaveEvent(event);
}

void CVexmiraView::ShowPointer(QPointF clientPoint)
{
    m_pointer = clientPoint;
    m_bPointerInside = QRectF(QPointF(0, 0), QSizeF(ClientSize())).contains(clientPoint);
    emit pointerTextChanged(m_bPointerInside ? PointerText(clientPoint) : QString());
}

QString CVexmiraView::PointerText(QPointF p) const
{
    const QSize client = ClientSize();
    if (client.isEmpty())
        return QString();
    const QString width = QString::fromStdString(vexmira::WidthText(m_view));
    const auto fits = [this](const QString& text) { return !m_pointerFits || m_pointerFits(text); };
    if (m_view.IsDeep()) {
        const vexmira::ClientSize size{client.width(), client.height()};
        // Every decimal first, then fewer until the text fits its pane.
        long decimals = kMaxPointerDigits;
        while (const auto point = vexmira::PointerPoint(m_view, size, p.x(), p.y(), kMaxPointerDigits, decimals)) {
            const QString text = LoadString(IDS_POINTER_POSITION)
                                     .arg(QString::fromStdString(point->x), QString::fromStdString(point->y), width);
            if (fits(text) || decimals == 0)
                return text;
            --decimals;
        }
        // Percent of the width from the left edge and of the height from
        // the bottom, as the plane's coordinates run.
        return LoadString(IDS_POINTER_RELATIVE)
            .arg(QString::number(100.0 * p.x() / client.width(), 'f', 1),
                 QString::number(100.0 * (client.height() - p.y()) / client.height(), 'f', 1), width);
    }
    const vexmira::FractalState& state = m_view.state;
    const vexmira::PlanePoint plane = vexmira::PlanePointAt(state, {client.width(), client.height()}, p.x(), p.y());
    int xDecimals = DecimalsFor((static_cast<double>(state.m_xMax) - state.m_xMin) / std::max(state.m_nWidth, 1));
    int yDecimals = DecimalsFor((static_cast<double>(state.m_yMax) - state.m_yMin) / std::max(state.m_nHeight, 1));
    for (;;) {
        // QString::number writes '.' whatever the locale, as the dialog does.
        const QString text =
            LoadString(IDS_POINTER_POSITION)
                .arg(QString::number(plane.x, 'f', xDecimals), QString::number(plane.y, 'f', yDecimals), width);
        if (fits(text) || (xDecimals == 0 && yDecimals == 0))
            return text;
        xDecimals = std::max(xDecimals - 1, 0);
        yDecimals = std::max(yDecimals - 1, 0);
    }
}

// The rectangle is the window that a release here would give, mapped back
// onto the client area with the window of the moment; a release within the
// platform's drag distance is a click and shows none.
void CVexmiraView::ShowBand(QPoint releaseAt)
{
    const QSize client = ClientSize();
    const std::optional<vexmira::ClientRect> rect =
        (releaseAt - m_pressPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()
            ? std::nullopt
            : vexmira::DragRect(m_view, {client.width(), client.height()}, releaseAt.x(), releaseAt.y());
    if (!rect) {
        HideBand();
        return;
    }
    const QRect band =
        QRect(QPoint(qRound(rect->left), qRound(rect->top)), QPoint(qRound(rect->right), qRound(rect->bottom)))
            .normalized()
            .adjusted(0, 0, -1, -1);
    m_pBand->setGeometry(band.translated(contentsRect().topLeft()));
    m_pBand->show();
}

void CVexmiraView::HideBand()
{
    m_pBand->hide();
}

QRect CVexmiraView::BandRect() const
{
    if (m_pBand->isHidden())
        return QRect();
    return m_pBand->geometry().translated(-contentsRect().topLeft());
}

void CVexmiraView::SetGridFollowsWindow(bool on)
{
    m_bGridFollowsWindow = on;
    if (on && FitGridToWindow()) {
        RequestPicture(Wait::None);
        update();
        if (m_bPointerInside)
            emit pointerTextChanged(PointerText(m_pointer));
    }
}

bool CVexmiraView::FitGridToWindow()
{
    const QSize client = ClientSize();
    if (!m_bGridFollowsWindow || client.isEmpty())
        return false;
    const qreal ratio = devicePixelRatioF();
    const int width = qRound(client.width() * ratio);
    const int height = qRound(client.height() * ratio);
    if (m_view.state.m_nWidth == width && m_view.state.m_nHeight == height)
        return false;
    m_view.state.m_nWidth = width;
    m_view.state.m_nHeight = height;
    // A finer grid may need the deep mode, a coarser one not any more.
    vexmira::SettleView(m_view);
    return true;
}

void CVexmiraView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    SetGridFollowsWindow(m_bGridFollowsWindow);
}

void CVexmiraView::OpenSettings()
{
    const vexmira::ExplorerView before = m_view;
    if (!RunSettingsDialog(m_view, this))
        return;
    // A grid of the dialog is a fixed grid.
    if (m_bGridFollowsWindow &&
        (m_view.state.m_nWidth != before.state.m_nWidth || m_view.state.m_nHeight != before.state.m_nHeight)) {
        m_bGridFollowsWindow = false;
        emit gridFollowsWindowChanged(false);
    }
    if (!SameView(before, m_view))
        m_history.Record(before);
    AfterChange();
}

void CVexmiraView::TakeStep(const std::function<bool(vexmira::ExplorerView&)>& change)
{
    const vexmira::ExplorerView before = m_view;
    if (!change(m_view) || SameView(before, m_view))
        return;
    m_history.Record(before);
    AfterChange();
}

void CVexmiraView::AfterChange()
{
    // A change of the view ends the map's preview.
    m_preview.reset();
    // A step back to a view of another grid keeps the window's.
    FitGridToWindow();
    // A newer picture cancels the one computing at once, not at the next
    // paint.
    RequestPicture(Wait::None);
    update();
    emit historyChanged();
    if (m_bPointerInside)
        emit pointerTextChanged(PointerText(m_pointer));
}

void CVexmiraView::PreviewC(const std::string& cx, const std::string& cy)
{
    vexmira::ExplorerView preview = m_view;
    preview.state.m_bDragging = 0;
    if (!vexmira::SetViewC(preview, cx, cy) && !m_preview)
        return;
    m_preview = std::move(preview);
    RequestPicture(Wait::None);
    update();
}

void CVexmiraView::EndPreview()
{
    if (!m_preview)
        return;
    m_preview.reset();
    RequestPicture(Wait::None);
    update();
}

void CVexmiraView::CommitC(const std::string& cx, const std::string& cy)
{
    CancelDrag();
    TakeStep([&](vexmira::ExplorerView& view) { return vexmira::SetViewC(view, cx, cy); });
    // Already the view's C: the preview of it ends all the same.
    EndPreview();
}

void CVexmiraView::Undo()
{
    CancelDrag();
    if (m_history.Undo(m_view))
        AfterChange();
}

void CVexmiraView::Redo()
{
    CancelDrag();
    if (m_history.Redo(m_view))
        AfterChange();
}

// While a newer picture computes, Copiar waits for it: what is copied is
// the view that will be shown, never the one it replaces.
void CVexmiraView::Copy()
{
    if (!IsPictureCurrent())
        WaitForPicture();
    if (!m_picture.HasPicture())
        return;
    QGuiApplication::clipboard()->setMimeData(
        ViewMimeData(m_picture.ComputedFor(), m_picture.ComputedForPlane(), m_picture.Grid()));
}

void CVexmiraView::Paste()
{
    const PastedView pasted = ReadPastedView(QGuiApplication::clipboard()->text(), m_view, m_bGridFollowsWindow);
    if (!pasted.view) {
        ShowMessage(this, pasted.refusalText);
        return;
    }
    if (!pasted.dropped.isEmpty())
        emit statusMessage(LoadString(IDS_PASTE_DROPPED).arg(pasted.dropped.join(QStringLiteral(", "))));
    CancelDrag();
    TakeStep([&](vexmira::ExplorerView& view) {
        view = *pasted.view;
        return true;
    });
}

PastedView CVexmiraView::ShowView(const QString& text)
{
    PastedView shown = ReadPastedView(text, m_view);
    if (!shown.view)
        return shown;
    CancelDrag();
    TakeStep([&](vexmira::ExplorerView& view) {
        view = *shown.view;
        return true;
    });
    return shown;
}

bool CVexmiraView::RestoreCommitted()
{
    if (m_preview) {
        EndPreview();
        return true;
    }
    if (!m_previewRestorer)
        return false;
    // The restorer may set a new one; it is cleared first.
    const std::function<void()> restore = std::exchange(m_previewRestorer, nullptr);
    restore();
    return true;
}

bool CVexmiraView::CancelOpenDrag()
{
    if (!IsDragging())
        return false;
    CancelDrag();
    return true;
}

void CVexmiraView::SetIterationLimit()
{
    CancelDrag();
    CIterationsDlg dialog(m_view.state.m_nMaxIter, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int limit = dialog.Limit();
    TakeStep([limit](vexmira::ExplorerView& view) {
        view.state.m_nMaxIter = limit;
        return true;
    });
}

void CVexmiraView::GoTo()
{
    CancelDrag();
    CGoToDlg dialog(m_view, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    TakeStep([&](vexmira::ExplorerView& view) {
        vexmira::FractalState state = dialog.View().state;
        vexmira::KeepDrag(state, view.state);
        view = dialog.View();
        view.state = state;
        return true;
    });
}

void CVexmiraView::SetColouring(vexmira::ColouringKind kind)
{
    CancelDrag();
    TakeStep([kind](vexmira::ExplorerView& view) {
        view.state.m_colouring = kind;
        return true;
    });
}

void CVexmiraView::LoadPalette()
{
    CancelDrag();
    QString path;
    if (m_paletteChooser) {
        path = m_paletteChooser(window());
    } else {
        CFileDialog dialog(window(), QFileDialog::AcceptOpen, {IDS_PALETTE_FILTER, AFX_IDS_ALLFILTER});
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return;
    // No palette file comes near this: a bound on what is read.
    constexpr qint64 kMaxPaletteBytes = 1 << 20;
    QByteArray text;
    if (const int error = ReadFileStart(path, kMaxPaletteBytes + 1, text); error != 0) {
        ReportFileError(this, error, path);
        return;
    }
    QString reason;
    std::vector<vexmira::Rgb> colours;
    if (text.size() > kMaxPaletteBytes)
        reason = LoadString(IDS_PALETTE_TOO_LARGE);
    else
        reason = PaletteFaultText(
            vexmira::ReadPalette(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                 m_view.state.m_nColors, colours));
    if (!reason.isEmpty()) {
        ShowMessage(this, LoadString(IDS_PALETTE_BAD).arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    TakeStep([&colours](vexmira::ExplorerView& view) {
        vexmira::SetFilePalette(view.state, colours);
        return true;
    });
}

void CVexmiraView::UseBasePalette()
{
    CancelDrag();
    TakeStep([](vexmira::ExplorerView& view) {
        vexmira::FractalState& state = view.state;
        state.m_palette[0] = vexmira::Rgb{0, 0, 0};
        if (state.m_nColors == 511)
            vexmira::BuildPalette511(state, state.m_nSaturation);
        else
            vexmira::BuildPalette256(state, state.m_nSaturation);
        state.m_bPaletteFile = 0;
        return true;
    });
}

void CVexmiraView::CancelDrag()
{
    HideBand();
    if (!vexmira::CancelDragZoom(m_view.state))
        return;
    unsetCursor();
}

void CVexmiraView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_view.state.m_bDragging == 0)
        return;
    const QPoint p = ClientPoint(event->position()).toPoint();
    const bool click = (p - m_pressPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    HideBand();
    unsetCursor();
    if (click) {
        vexmira::CancelDragZoom(m_view.state);
        return;
    }
    const QSize client = ClientSize();
    TakeStep([&](vexmira::ExplorerView& view) {
        return vexmira::EndDragZoom(view, {client.width(), client.height()}, p.x(), p.y());
    });
}

// The second press of a double click starts nothing; its release then finds
// no drag open.
void CVexmiraView::mouseDoubleClickEvent(QMouseEvent*) {}

void CVexmiraView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_view.state.m_bDragging != 0)
        return;
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // A turn the other way starts counting afresh.
    if ((delta > 0) != (m_nWheelDelta > 0))
        m_nWheelDelta = 0;
    m_nWheelDelta += delta;
    const QSize client = ClientSize();
    if (client.isEmpty())
        return;
    const QPointF p = ClientPoint(event->position());
    while (std::abs(m_nWheelDelta) >= kWheelNotch) {
        const bool zoomIn = m_nWheelDelta > 0;
        m_nWheelDelta -= zoomIn ? kWheelNotch : -kWheelNotch;
        TakeStep([&](vexmira::ExplorerView& view) {
            return vexmira::ZoomView(view, {client.width(), client.height()}, p.x(), p.y(), zoomIn);
        });
    }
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

void CVexmiraView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // X11 turns the Menu key into a context menu request, but not Shift+F10.
    if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        CancelDrag();
        OpenSettings();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_view.state.m_bDragging != 0) {
        CancelDrag();
        return;
    }
    // Without a drag, Esc brings back the committed picture while the map's
    // preview shows.
    if (event->key() == Qt::Key_Escape && m_preview) {
        EndPreview();
        return;
    }
    // '+' needs Shift on many keyboards.
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    if (!plain || m_view.state.m_bDragging != 0) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Minus: {
            const bool zoomIn = event->key() == Qt::Key_Plus;
            TakeStep([zoomIn](vexmira::ExplorerView& view) { return vexmira::ZoomViewAtCentre(view, zoomIn); });
            return;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (modifiers != Qt::NoModifier)
                break;
            const int columns = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
            const int rows = event->key() == Qt::Key_Down ? -1 : event->key() == Qt::Key_Up ? 1 : 0;
            TakeStep([=](vexmira::ExplorerView& view) { return vexmira::PanView(view, columns, rows); });
            return;
        }
        default:
            break;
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

void CVexmiraView::DrawPage(QPainter& painter, QSize clientSize)
{
    if (m_view.state.m_bDragging != 0)
        return;
    WaitForPicture();
    // Nothing rather than an older picture when this one failed.
    if (!IsPictureCurrent())
        return;
    const QPaintDevice* page = painter.device();
    const QSize area = page ? PrintedPictureSize(clientSize, QSize(page->width(), page->height())) : clientSize;
    const QImage image = m_picture.Map(area, CJuliaPicture::Surface::Paper);
    if (image.isNull())
        return;
    // Qt's PDF output, behind both print to file and the print queues, stores
    // images as JPEG unless told otherwise; every printed grid point must
    // keep its exact colour.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QPoint(0, 0), image);
}

std::function<void(QPainter&)> CVexmiraView::PagePainter()
{
    return [this](QPainter& painter) { DrawPage(painter, ClientSize()); };
}
