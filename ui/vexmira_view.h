#ifndef VEXMIRA_UI_VEXMIRA_VIEW_H
#define VEXMIRA_UI_VEXMIRA_VIEW_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "engine/core/fractal_state.h"
#include "engine/explorer/explorer_view.h"
#include "engine/view/plane.h"
#include "julia_picture.h"
#include "picture_cache.h"
#include "picture_worker.h"
#include "view_clipboard.h"
#include "view_history.h"

class QPainter;
class QRubberBand;

// The window that shows the picture. It owns the view (the fractal state
// and, past single precision's reach, its deep plane) and its history; the
// picture is computed only when the view has changed and kept for later
// repaints. Computing happens on a worker thread: a picture ready
// within the wait budget shows at once, as if computed in place; a slower
// one shows when it is done, the last picture staying meanwhile, and a newer
// request cancels it. Every change of what it shows (a drag, the wheel, the
// keys, an OK of the parameters dialog that changed anything) is one step
// that Undo takes back and Redo takes again.
class CVexmiraView : public QFrame {
    Q_OBJECT

public:
    explicit CVexmiraView(QWidget* parent = nullptr);
    ~CVexmiraView() override;

    vexmira::FractalState& State() { return m_view.state; }
    const vexmira::FractalState& State() const { return m_view.state; }
    // The view with its arithmetic: deep once single precision no longer
    // resolves the window.
    const vexmira::ExplorerView& View() const { return m_view; }

    // The client area: inside the sunken edge.
    QSize ClientSize() const { return contentsRect().size(); }

    // Draws one printer page: the picture mapped onto clientSize printer
    // pixels at the top left of the printable area, or, when that would not
    // fit on the page, onto the largest area of the same shape that does.
    void DrawPage(QPainter& painter, QSize clientSize);

    // What printing paints: the page at the client size of the moment.
    std::function<void(QPainter&)> PagePainter();

    // The picture shown (which may be an older state's while a newer one
    // is computing).
    const CJuliaPicture& Picture() const { return m_picture; }

    // Whether a picture is computing in the background.
    bool IsComputing() const { return m_bInBackground; }
    int Progress() const { return m_nProgress; }

    // Waits, without limit, for the picture of the current state and shows
    // it: printing needs the exact picture.
    void WaitForPicture();

    // How long a change waits for its picture before the picture is left to
    // the background (100 ms unless tests set another, for every view).
    static void SetWaitBudget(std::chrono::milliseconds budget);

    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }

    // The rectangle shown during a drag, in client pixels; empty when none
    // is shown.
    QRect BandRect() const;

    // The plane coordinates under client pixel p, with as many decimals as
    // tell neighbouring grid points apart, and the window's width; past
    // twenty digits, the pointer's place within the window instead. Where
    // the text does not fit the room set below, the coordinates lose
    // decimals; the width stays whole.
    QString PointerText(QPointF p) const;
    void SetPointerRoom(std::function<bool(const QString&)> fits) { m_pointerFits = std::move(fits); }

    // "Rejilla del tamaño de la ventana": while on, the grid is the client
    // area's size in device pixels, set afresh at every resize and after
    // every step, and never itself a step.
    void SetGridFollowsWindow(bool on);
    bool GridFollowsWindow() const { return m_bGridFollowsWindow; }

    // The recent pictures kept for Deshacer and Rehacer.
    const CPictureCache& Cache() const { return m_cache; }

    // Whether the picture shown is the one of the view as it stands.
    bool IsPictureCurrent() const;

    // The map's preview: the Julia set of C = cx + cy i (decimal text of any
    // length) is shown, the view itself staying as it is (nothing changes
    // in the dialog, the history or Copiar's view until a C is committed).
    // A newer preview replaces the one computing.
    void PreviewC(const std::string& cx, const std::string& cy);
    // Back to the picture of the view (the committed C).
    void EndPreview();
    bool IsPreviewing() const { return m_preview.has_value(); }
    // Makes C the view's constant, every digit kept, as one step of the
    // history; ends the preview.
    void CommitC(const std::string& cx, const std::string& cy);
    // A live preview (a picture of a view not taken as a step, such as a C
    // under the pointer elsewhere) shows while restore is set: whoever shows
    // it sets restore, which puts the committed picture back, and clears it
    // with nullptr when done. Esc calls RestoreCommitted().
    void SetPreviewRestorer(std::function<void()> restore) { m_previewRestorer = std::move(restore); }
    bool IsPreviewShowing() const { return m_preview.has_value() || static_cast<bool>(m_previewRestorer); }
    // Ends the preview; false when none showed.
    bool RestoreCommitted();

    // Where "Cargar paleta..." gets its file: the program's file dialog
    // unless a test sets another chooser ("" for Cancel).
    void SetPaletteChooser(std::function<QString(QWidget* parent)> choose) { m_paletteChooser = std::move(choose); }

    // Whether a drag is open (the rectangle may not show yet).
    bool IsDragging() const { return m_view.state.m_bDragging != 0; }
    // Ends an open drag without zooming; false when none was open.
    bool CancelOpenDrag();

public slots:
    // "&Deshacer" and "&Rehacer".
    void Undo();
    void Redo();
    // "&Copiar": the picture shown and its options text, together.
    void Copy();
    // "&Pegar": a view from the clipboard's text, as one step, or a message
    // that changes nothing.
    void Paste();
    // "&Límite de iteraciones..." and "&Ir a...": each OK that changes the
    // view is one step.
    void SetIterationLimit();
    void GoTo();
    // "Coloreado": each a step of the history.
    void SetColouring(vexmira::ColouringKind kind);
    // A .map or .ggr file's colours as the palette; a bad file is refused
    // with one message, in Spanish, and changes nothing.
    void LoadPalette();
    void UseBasePalette();

public:
    // The view of a view text (an opened file's), read as Pegar reads it,
    // as one step; the refusal, when it is none, changes nothing.
    PastedView ShowView(const QString& text);

signals:
    // A step was taken, undone or redone: what Undo and Redo can do changed.
    void historyChanged();
    // The pointer's plane coordinates, or "" when it left the view.
    void pointerTextChanged(const QString& text);
    // A picture computing in the background has got this far (0 to 99), or,
    // with -1, has ended: shown or cancelled.
    void progressChanged(int percent);
    // A new picture is shown.
    void pictureShown();
    // The grid stopped following the window (a grid of the dialog was
    // chosen).
    void gridFollowsWindowChanged(bool on);
    // A note for the status bar's message pane.
    void statusMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointF ClientPoint(const QPointF& widgetPoint) const;
    void OpenSettings();
    void CancelDrag();
    // Runs change on the state; when it changed the view, the state before
    // becomes a step of the history and the picture is repainted.
    void TakeStep(const std::function<bool(vexmira::ExplorerView&)>& change);
    void AfterChange();
    // Sets the grid to the client area in device pixels; whether it changed.
    bool FitGridToWindow();
    void ShowBand(QPoint releaseAt);
    void HideBand();
    void ShowPointer(QPointF clientPoint);
    // Starts the current state's picture unless it is shown or computing,
    // and waits for it: not at all, for the budget (once per picture), or
    // until it is done.
    enum class Wait { None, Budget, Forever };
    void RequestPicture(Wait wait);
    void ShowComputed(CPictureWorker::Picture picture);
    void OnWorkerFinished(quint64 number);
    void OnWorkerProgressed(quint64 number, int percent);
    void OnWorkerFailed(quint64 number);
    void EndBackground();

    vexmira::ExplorerView m_view;
    // The view with the C under the map's pointer, while it is shown.
    std::optional<vexmira::ExplorerView> m_preview;
    CJuliaPicture m_picture;
    CViewHistory m_history;
    // Recent pictures: a step back or forth to one of them shows it at once.
    CPictureCache m_cache;
    std::unique_ptr<CPictureWorker> m_pWorker;
    // The newest request and the state and plane it was made for.
    std::uint64_t m_nRequest = 0;
    vexmira::FractalState m_requested;
    vexmira::Plane m_requestedPlane;
    bool m_bRequested = false;
    // The picture the engine could not compute, not asked for again until
    // the view changes.
    std::optional<std::pair<vexmira::FractalState, vexmira::Plane>> m_failed;
    bool m_bWaited = false;
    bool m_bInBackground = false;
    int m_nProgress = 0;
    // The last screen image, reused while neither the picture nor the client
    // size changes (uncovering the window costs one copy).
    QImage m_screenImage;
    std::uint64_t m_nScreenImageCompute = 0;
    QRubberBand* m_pBand = nullptr;
    QPoint m_pressPoint;
    // Wheel turns not yet worth a notch (high-resolution wheels send less).
    int m_nWheelDelta = 0;
    bool m_bPointerInside = false;
    QPointF m_pointer;
    std::function<void()> m_previewRestorer;
    std::function<bool(const QString&)> m_pointerFits;
    std::function<QString(QWidget*)> m_paletteChooser;
    bool m_bGridFollowsWindow = false;
};

#endif
