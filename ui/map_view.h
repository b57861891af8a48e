#ifndef VEXMIRA_UI_MAP_VIEW_H
#define VEXMIRA_UI_MAP_VIEW_H

#include <memory>
#include <string>

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>

#include "engine/explorer/explorer_view.h"
#include "julia_picture.h"
#include "picture_worker.h"

class QRubberBand;

// The map of the constants C (the Mandelbrot set) in the "Mapa de C" pane,
// with the view's C marked by a cross. Drag, wheel and keys zoom and move
// it as they do the view, to any depth. The C under the pointer, every
// digit of the map's depth kept, goes out while the pointer moves
// (hovered), a click chooses it (chosen), and leaving the map or Esc
// without a drag ends the preview (left). N moves the pointer's C to the
// nearest centre of a hyperbolic component or Misiurewicz point (snapped).
class CMapView : public QFrame {
    Q_OBJECT

public:
    // Ends an open drag without zooming (Esc); false when none was open.
    bool CancelOpenDrag();
    explicit CMapView(QWidget* parent = nullptr);
    ~CMapView() override;

    const vexmira::ExplorerView& View() const { return m_view; }
    QSize ClientSize() const { return contentsRect().size(); }
    // The map's grid, one pixel per point.
    QSize sizeHint() const override;

    // The view's C (as text of any length) for the cross, and the colours
    // the map is drawn in (the view's palette, inside colour and limit).
    void SetCurrent(const vexmira::ExplorerView& julia);

    // The C under client point p, every digit the map's depth tells apart;
    // false outside the map.
    bool PointC(QPointF p, std::string& cx, std::string& cy) const;

    // The pointer pane's text for client point p: the C and the map's width.
    QString PointerText(QPointF p) const;

    // Whether the picture shown is the map as it stands.
    bool IsPictureCurrent() const;
    const CJuliaPicture& Picture() const { return m_picture; }
    // Waits for the map's picture (tests, and nothing else, need it now).
    void WaitForPicture();

signals:
    void hovered(const QString& cx, const QString& cy);
    void chosen(const QString& cx, const QString& cy);
    void left();
    // The pointer's text, or "" when it left the map.
    void pointerTextChanged(const QString& text);
    // A feature was found by N: its text for the status bar.
    void snapped(const QString& cx, const QString& cy, const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointF ClientPoint(const QPointF& widgetPoint) const;
    void Change(bool changed);
    void RequestPicture();
    void CancelDrag();
    void Snap();
    bool CrossAt(QPointF& at) const;

    vexmira::ExplorerView m_view;
    std::string m_cx = "0.36";
    std::string m_cy = "0.1";
    CJuliaPicture m_picture;
    std::unique_ptr<CPictureWorker> m_pWorker;
    std::uint64_t m_nRequest = 0;
    bool m_bRequested = false;
    QRubberBand* m_pBand = nullptr;
    QPoint m_pressPoint;
    int m_nWheelDelta = 0;
    bool m_bPointerInside = false;
    QPointF m_pointer;
};

#endif
