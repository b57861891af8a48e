/*
 * Shows a Mandelbrot map on a fixed 320×240 grid, marks the current C with a cross, and lets the
 * user pan and zoom it by dragging, the wheel or the keys. Pictures are computed by a
 * CPictureWorker. RequestPicture posts a numbered request, and the finished handler adopts only
 * the result whose number matches m_nRequest, so older results are dropped. Pointer positions
 * become decimal strings of C for the hovered, chosen and pointerTextChanged signals, and N
 * searches near the pointer for a feature to report through snapped. m_view.state.m_bDragging is
 * the shared state that decides how mouse, wheel and key events are handled.
 */
#include "map_view.h"

#include <cmath>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyleHints>
#include <QWheelEvent>

#include "engine/deep/decimal_text.h"
#include "engine/deep/map_feature.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

// The map's grid: half the view's, enough for a pane beside it.
constexpr int kMapGridWidth = 320;
constexpr int kMapGridHeight = 240;
// The whole map, in the view's 3:2 shape.
constexpr float kMapXMin = -2.55f;
constexpr float kMapXMax = 1.05f;
constexpr float kMapYMin = -1.2f;
constexpr float kMapYMax = 1.2f;
// The angleDelta of one standard wheel notch in Qt, in eighths of a degree.
constexpr int kWheelNotch = 120;
// Half the length of each cross stroke, in pixels.
constexpr int kCrossArm = 6;
// Digits a C under the pointer may have: every one the deep precision takes.
constexpr int kMaxCDigits = 100000;
// The search radius of N, in widths of the map.
constexpr int kSnapRadiusPerWidth = 8;

// The picture's own plane with the set forced to Mandelbrot, so the map always draws the c-plane
// whatever set the state names.
vexmira::Plane MapPlane(const vexmira::ExplorerView& view)
{
    vexmira::Plane plane = vexmira::PicturePlane(view);
    plane.set = vexmira::FractalSet::Mandelbrot;
    return plane;
}

}  // namespace

CMapView::CMapView(QWidget* parent) : QFrame(parent), m_pWorker(std::make_unique<CPictureWorker>())
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMapGridWidth / 2, kMapGridHeight / 2);
    m_view.state.m_nWidth = kMapGridWidth;
    m_view.state.m_nHeight = kMapGridHeight;
    m_view.state.m_xMin = kMapXMin;
    m_view.state.m_xMax = kMapXMax;
    m_view.state.m_yMin = kMapYMin;
    m_view.state.m_yMax = kMapYMax;
    m_pBand = new QRubberBand(QRubberBand::Rectangle, this);
    // A result is adopted only for the latest pending request; if Take yields nothing, the request
    // stays pending.
    connect(m_pWorker.get(), &CPictureWorker::finished, this, [this](quint64 number) {
        if (!m_bRequested || number != m_nRequest)
            return;
        if (std::optional<CPictureWorker::Picture> picture = m_pWorker->Take(number)) {
            m_picture.Adopt(picture->state, picture->plane, std::move(picture->grid));
            m_bRequested = false;
            update();
        }
    });
}

CMapView::~CMapView() = default;

QSize CMapView::sizeHint() const
{
    // The frame is added on both sides of each axis.
    return QSize(kMapGridWidth, kMapGridHeight) + QSize(2 * frameWidth(), 2 * frameWidth());
}

// Takes only C and the colouring from the Julia view; the map's own extent and grid stay as they
// are.
void CMapView::SetCurrent(const vexmira::ExplorerView& julia)
{
    // The deep plane when the view has one, otherwise one built from its state, so C keeps every
    // digit available.
    const vexmira::Plane plane = julia.deep ? *julia.deep : vexmira::PlaneOf(julia.state, vexmira::Precision::Deep);
    m_cx = plane.digits.cx;
    m_cy = plane.digits.cy;
    vexmira::FractalState& state = m_view.state;
    const vexmira::FractalState& from = julia.state;
    state.m_nColors = from.m_nColors;
    state.m_nSaturation = from.m_nSaturation;
    state.m_base1 = from.m_base1;
    state.m_base2 = from.m_base2;
    state.m_base3 = from.m_base3;
    state.m_inside = from.m_inside;
    std::copy(std::begin(from.m_palette), std::end(from.m_palette), std::begin(state.m_palette));
    // The view's colouring, but smooth for distance: the map's loops do not
    // carry the derivative with respect to c that the distance needs.
    state.m_colouring =
        from.m_colouring == vexmira::ColouringKind::Distance ? vexmira::ColouringKind::Smooth : from.m_colouring;
    // Repaints to move the cross to the new C.
    update();
}

bool CMapView::IsPictureCurrent() const
{
    // True when the stored picture was made for exactly the current state and plane.
    return m_picture.IsFor(vexmira::PictureState(m_view), MapPlane(m_view));
}

void CMapView::RequestPicture()
{
    const vexmira::FractalState state = vexmira::PictureState(m_view);
    const vexmira::Plane plane = MapPlane(m_view);
    // An existing matching picture means no new request; a new request replaces m_nRequest, so any
    // earlier result is ignored.
    if (m_picture.IsFor(state, plane))
        return;
    m_nRequest = m_pWorker->Request(state, plane);
    m_bRequested = true;
}

void CMapView::WaitForPicture()
{
    RequestPicture();
    if (!m_bRequested)
        return;
    // Blocks for up to a minute; if that times out, m_bRequested stays set so the finished signal
    // can still adopt the result.
    if (std::optional<CPictureWorker::Picture> picture = m_pWorker->Wait(m_nRequest, std::chrono::minutes(1))) {
        m_picture.Adopt(picture->state, picture->plane, std::move(picture->grid));
        m_bRequested = false;
        update();
    }
}

QPointF CMapView::ClientPoint(const QPointF& widgetPoint) const
{
    // Client coordinates start at the inside of the frame.
    return widgetPoint - QPointF(contentsRect().topLeft());
}

bool CMapView::PointC(QPointF p, std::string& cx, std::string& cy) const
{
    const QSize client = ClientSize();
    // Points outside the client area, including its right and bottom edges, have no C.
    if (!QRectF(QPointF(0, 0), QSizeF(client)).contains(p))
        return false;
    // C may carry up to kMaxCDigits digits; an empty result from PointerPoint also means no C.
    const auto point = vexmira::PointerPoint(m_view, {client.width(), client.height()}, p.x(), p.y(), kMaxCDigits);
    if (!point)
        return false;
    cx = vexmira::decimal_text::Normalised(point->x);
    cy = vexmira::decimal_text::Normalised(point->y);
    return true;
}

QString CMapView::PointerText(QPointF p) const
{
    std::string cx, cy;
    if (!PointC(p, cx, cy))
        return QString();
    return LoadString(IDS_MAP_POINTER)
        .arg(QString::fromStdString(cx), QString::fromStdString(cy),
             QString::fromStdString(vexmira::WidthText(m_view)));
}

// Where the view's C lies on the map, in client pixels.
bool CMapView::CrossAt(QPointF& at) const
{
    const QSize client = ClientSize();
    const vexmira::Plane plane = m_view.deep ? *m_view.deep : vexmira::PlaneOf(m_view.state, vexmira::Precision::Deep);
    const vexmira::DeepView& d = plane.digits;
    using namespace vexmira::decimal_text;
    // A non-empty message from CheckDecimal means m_cx or m_cy is not a valid decimal, and then no
    // cross is drawn.
    if (!vexmira::CheckDecimal(m_cx).empty() || !vexmira::CheckDecimal(m_cy).empty())
        return false;
    // The fraction of the map's width: with cx = -0.75 on -2.55..1.05 this is 1.8 / 3.6 = 0.5, so
    // the cross sits mid-width. y is measured down from yMax because rows grow downward.
    const double x = Ratio(Subtract(m_cx, d.xMin), Subtract(d.xMax, d.xMin));
    const double y = Ratio(Subtract(d.yMax, m_cy), Subtract(d.yMax, d.yMin));
    // C more than ten map widths or heights away draws no cross, which keeps the painter's
    // coordinates bounded.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 10.0 || std::fabs(y) > 10.0)
        return false;
    at = QPointF(x * client.width(), y * client.height());
    return true;
}

void CMapView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.setClipRect(client);
    if (client.isEmpty())
        return;
    // Painting starts the request, so the first paint after any change begins computing its
    // picture.
    RequestPicture();
    const QImage image = m_picture.Map(client.size(), CJuliaPicture::Surface::Screen);
    // While Map gives a null image, the client area is filled black.
    if (image.isNull())
        painter.fillRect(client, Qt::black);
    else
        painter.drawImage(client.topLeft(), image);
    QPointF at;
    if (CrossAt(at)) {
        // A cross in two colours shows on any part of the map.
        const QPointF c = at + QPointF(client.topLeft());
        // The wide black stroke goes first, with the thin white one over it.
        for (const auto& [pen, width] : {std::pair{Qt::black, 3}, std::pair{Qt::white, 1}}) {
            painter.setPen(QPen(pen, width));
            painter.drawLine(c - QPointF(kCrossArm, 0), c + QPointF(kCrossArm, 0));
            painter.drawLine(c - QPointF(0, kCrossArm), c + QPointF(0, kCrossArm));
        }
    }
}

void CMapView::Change(bool changed)
{
    // Only a call that really changed the view triggers a recompute.
    if (!changed)
        return;
    RequestPicture();
    update();
    // The C under an unmoved pointer changes with the view, so its text is sent again.
    if (m_bPointerInside)
        emit pointerTextChanged(PointerText(m_pointer));
}

void CMapView::CancelDrag()
{
    m_pBand->hide();
    // The cursor is reset only when a drag was actually cancelled.
    if (vexmira::CancelDragZoom(m_view.state))
        unsetCursor();
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = ClientPoint(event->position()).toPoint();
    const QSize client = ClientSize();
    // BeginDragZoom decides whether a drag starts; the press point is kept so release can tell a
    // click from a drag.
    if (vexmira::BeginDragZoom(m_view.state, {client.width(), client.height()}, p.x(), p.y())) {
        m_pressPoint = p;
        setCursor(Qt::CrossCursor);
    }
}

void CMapView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = ClientPoint(event->position());
    m_pointer = p;
    m_bPointerInside = QRectF(QPointF(0, 0), QSizeF(ClientSize())).contains(p);
    emit pointerTextChanged(m_bPointerInside ? PointerText(p) : QString());
    if (m_view.state.m_bDragging != 0) {
        const QSize client = ClientSize();
        const QPoint at = p.toPoint();
        // Until the pointer moves the system's start-drag distance, no rubber band is shown.
        const std::optional<vexmira::ClientRect> rect =
            (at - m_pressPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()
                ? std::nullopt
                : vexmira::DragRect(m_view, {client.width(), client.height()}, at.x(), at.y());
        if (!rect) {
            m_pBand->hide();
            return;
        }
        const QRect band =
            QRect(QPoint(qRound(rect->left), qRound(rect->top)), QPoint(qRound(rect->right), qRound(rect->bottom)))
                .normalized();
        // The band is placed in widget coordinates, hence the shift by the frame.
        m_pBand->setGeometry(band.translated(contentsRect().topLeft()));
        m_pBand->show();
        return;
    }
    // Hovering reports C only when no drag is in progress.
    std::string cx, cy;
    if (PointC(p, cx, cy))
        emit hovered(QString::fromStdString(cx), QString::fromStdString(cy));
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_view.state.m_bDragging == 0)
        return;
    const QPoint p = ClientPoint(event->position()).toPoint();
    // A release within the start-drag distance counts as a click: the zoom is cancelled and the C
    // under the pointer is emitted as chosen.
    const bool click = (p - m_pressPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    m_pBand->hide();
    unsetCursor();
    if (click) {
        vexmira::CancelDragZoom(m_view.state);
        std::string cx, cy;
        if (PointC(ClientPoint(event->position()), cx, cy))
            emit chosen(QString::fromStdString(cx), QString::fromStdString(cy));
        return;
    }
    const QSize client = ClientSize();
    // Otherwise the view zooms to the dragged rectangle.
    Change(vexmira::EndDragZoom(m_view, {client.width(), client.height()}, p.x(), p.y()));
}

void CMapView::wheelEvent(QWheelEvent* event)
{
    // Accepted in every case, so wheel events never reach the parent.
    event->accept();
    if (m_view.state.m_bDragging != 0)
        return;
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // A change of direction drops any partial turn: 60 followed by -120 leaves -120, which makes
    // one zoom-out.
    if ((delta > 0) != (m_nWheelDelta > 0))
        m_nWheelDelta = 0;
    m_nWheelDelta += delta;
    const QSize client = ClientSize();
    if (client.isEmpty())
        return;
    const QPointF p = ClientPoint(event->position());
    // Each full notch gives one zoom step at the pointer: 240 gives two zoom-ins, while 180 gives
    // one and keeps 60 for the next event.
    while (std::abs(m_nWheelDelta) >= kWheelNotch) {
        const bool zoomIn = m_nWheelDelta > 0;
        m_nWheelDelta -= zoomIn ? kWheelNotch : -kWheelNotch;
        Change(vexmira::ZoomView(m_view, {client.width(), client.height()}, p.x(), p.y(), zoomIn));
    }
}

void CMapView::leaveEvent(QEvent* event)
{
    // Leaving clears the pointer text and tells listeners through left.
    m_bPointerInside = false;
    emit pointerTextChanged(QString());
    emit left();
    QFrame::leaveEvent(event);
}

void CMapView::focusOutEvent(QFocusEvent* event)
{
    // Losing focus cancels any drag, so the band and cursor do not stay behind.
    CancelDrag();
    QFrame::focusOutEvent(event);
}

void CMapView::Snap()
{
    std::string cx, cy;
    if (!m_bPointerInside || !PointC(m_pointer, cx, cy))
        return;
    const vexmira::Plane plane = m_view.deep ? *m_view.deep : vexmira::PlaneOf(m_view.state, vexmira::Precision::Deep);
    // The search radius is one eighth of the map's width, computed at kGuardDigits below the
    // width's magnitude: a width of 3.6 gives a radius of 0.45.
    const std::string width = vexmira::decimal_text::Subtract(plane.digits.xMax, plane.digits.xMin);
    const std::string radius = vexmira::decimal_text::MulDiv(
        width, 1, kSnapRadiusPerWidth, vexmira::decimal_text::Magnitude(width) - vexmira::kGuardDigits);
    // The search gets four times the picture's iteration limit.
    const vexmira::MapFeature feature = vexmira::FindMapFeature(cx, cy, radius, vexmira::PictureMaxIter(m_view) * 4);
    if (!feature.found) {
        emit snapped(QString(), QString(), LoadString(IDS_MAP_NO_FEATURE));
        return;
    }
    // A preperiod of 0 reports a centre with its period; any other value reports a Misiurewicz
    // point with both numbers.
    const QString message = feature.preperiod == 0
                                ? LoadString(IDS_MAP_CENTRE).arg(feature.period)
                                : LoadString(IDS_MAP_MISIUREWICZ).arg(feature.preperiod).arg(feature.period);
    emit snapped(QString::fromStdString(feature.cx), QString::fromStdString(feature.cy), message);
}

// Returns whether a drag was in progress and cancelled, so a caller can tell whether Esc was used
// up.
bool CMapView::CancelOpenDrag()
{
    if (m_view.state.m_bDragging == 0)
        return false;
    CancelDrag();
    return true;
}

void CMapView::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is ignored, so keypad keys act like the main ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        // Esc cancels a drag; with no drag, it emits left.
        if (m_view.state.m_bDragging != 0)
            CancelDrag();
        else
            emit left();
        return;
    }
    // Shift counts as plain because typing + may need it; the arrow keys below require no modifier
    // at all.
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    if (!plain || m_view.state.m_bDragging != 0) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            Change(vexmira::ZoomViewAtCentre(m_view, event->key() == Qt::Key_Plus));
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (modifiers != Qt::NoModifier)
                break;
            const int columns = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
            // Up pans by +1 row and Down by -1.
            const int rows = event->key() == Qt::Key_Down ? -1 : event->key() == Qt::Key_Up ? 1 : 0;
            Change(vexmira::PanView(m_view, columns, rows));
            return;
        }
        // N snaps to a nearby feature, with or without Shift.
        case Qt::Key_N:
            Snap();
            return;
        default:
            break;
    }
    QFrame::keyPressEvent(event);
}
