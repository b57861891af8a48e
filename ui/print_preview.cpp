/*
 * Replaces a main window's central view with a one-page print preview built on
 * QPrintPreviewWidget, and puts the view back when it closes. Open swaps the widgets and hides the
 * window's bars. The constructor sets the printer's resolution, builds the button bar and keys,
 * and shows the stored page count. The preview widget calls PaintPages, which asks the helper to
 * paint, each time it refreshes. Zoom is kept as a step count over the fit-to-view factor and
 * recomputed on every ApplyZoom; Close undoes Open once, emits closed and deletes the preview
 * later.
 */
#include "print_preview.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "print_helper.h"
#include "print_job.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

// Whole page, then twice and four times as large.
constexpr int kMaxZoom = 2;
// The zoom factor is the fitted factor times kZoomStep to the power m_nZoom: steps 0, 1 and 2 give
// one, two and four times the fitted size.
constexpr qreal kZoomStep = 2.0;

}  // namespace

CPrintPreview* CPrintPreview::Open(QMainWindow* frame, CPrintHelper* helper)
{
    QWidget* view = frame ? frame->centralWidget() : nullptr;
    // Without a frame, a central widget to replace, or a helper to paint, no preview is created.
    if (!view || !helper)
        return nullptr;
    auto* preview = new CPrintPreview(frame, view, helper);

    // The view leaves the layout but stays a hidden child of the frame, so it
    // keeps its size (the page is painted at that size) and is still
    // destroyed with the frame.
    const QSize viewSize = view->size();
    // takeCentralWidget hands the view over without deleting it; it is then reparented to the
    // frame, hidden, and given back the size saved before.
    frame->takeCentralWidget();
    view->setParent(frame);
    view->hide();
    view->resize(viewSize);
    // The frame's bars and shortcuts are switched off before the preview becomes the central
    // widget, so only the preview's own keys stay live.
    preview->HideFrameBars();
    frame->setCentralWidget(preview);
    preview->show();
    preview->m_pPreview->setFocus();
    preview->ShowPageInStatusBar();
    return preview;
}

CPrintPreview::CPrintPreview(QMainWindow* frame, QWidget* replaced, CPrintHelper* helper)
    : QWidget(frame), m_pFrame(frame), m_replaced(replaced), m_helper(helper)
{
    // Any stored count other than 2 is taken as single-page.
    m_nPages = helper->PreviewPages() == 2 ? 2 : 1;
    // Shown as large as it would print.
    QPrinter& printer = helper->Printer();
    // The resolution is set before the preview widget is built, so the page it lays out has the
    // same pixel scale as a real print job.
    printer.setResolution(PrintResolutionOf(printer));
    m_pPreview = new QPrintPreviewWidget(&printer, this);
    connect(m_pPreview, &QPrintPreviewWidget::paintRequested, this, &CPrintPreview::PaintPages);
    connect(m_pPreview, &QPrintPreviewWidget::previewChanged, this, &CPrintPreview::UpdateButtons);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pPreview, 1);

    auto add = [this, barLayout](const QString& text, void (CPrintPreview::*slot)()) {
        auto* button = new QPushButton(text, this);
        // Tab focus only: a click leaves keyboard focus on the preview widget, where its keys keep
        // working.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, slot);
        barLayout->addWidget(button);
        return button;
    };
    add(LoadString(IDS_PREVIEW_PRINT), &CPrintPreview::PrintAndClose);
    m_pNextButton = add(LoadString(IDS_PREVIEW_NEXT), &CPrintPreview::NextPage);
    m_pPreviousButton = add(LoadString(IDS_PREVIEW_PREVIOUS), &CPrintPreview::PreviousPage);
    // The text comes from ShowPages and names the mode a click switches to.
    m_pPagesButton = add(QString(), &CPrintPreview::TogglePages);
    m_pZoomInButton = add(LoadString(IDS_PREVIEW_ZOOM_IN), &CPrintPreview::ZoomIn);
    m_pZoomOutButton = add(LoadString(IDS_PREVIEW_ZOOM_OUT), &CPrintPreview::ZoomOut);
    add(LoadString(IDS_PREVIEW_CLOSE), &CPrintPreview::Close);
    barLayout->addStretch(1);

    const struct {
        QKeySequence key;
        void (CPrintPreview::*slot)();
    } keys[] = {
        {QKeySequence(Qt::Key_PageDown), &CPrintPreview::NextPage},
        {QKeySequence(Qt::Key_PageUp), &CPrintPreview::PreviousPage},
        {QKeySequence(Qt::Key_Escape), &CPrintPreview::Close},
    };
    for (const auto& key : keys) {
        auto* shortcut = new QShortcut(key.key, this);
        connect(shortcut, &QShortcut::activated, this, key.slot);
    }

    ShowPages(m_nPages);
}

void CPrintPreview::HideFrameBars()
{
    QWidget* menu = m_pFrame->menuWidget();
    // Only whether the menu was showing is kept, so Close shows it again only in that case.
    m_bMenuBarWasVisible = menu && !menu->isHidden();
    if (menu)
        menu->hide();
    for (QToolBar* toolBar : m_pFrame->findChildren<QToolBar*>()) {
        // Only visible toolbars are hidden and recorded; the QPointer list lets RestoreFrameBars
        // skip any toolbar destroyed in the meantime.
        if (!toolBar->isHidden()) {
            m_hiddenToolBars.append(toolBar);
            toolBar->hide();
        }
    }
    // The window's shortcuts give way to the preview's own keys.
    for (QAction* action : m_pFrame->findChildren<QAction*>()) {
        auto* owner = qobject_cast<QWidget*>(action->parent());
        // Actions with no shortcuts, and actions owned by the preview or its children, are left
        // alone; every other action has its key list saved and then cleared.
        if (action->shortcuts().isEmpty() || (owner && (owner == this || isAncestorOf(owner))))
            continue;
        m_savedShortcuts.append({action, action->shortcuts()});
        action->setShortcuts(QList<QKeySequence>());
    }
}

void CPrintPreview::RestoreFrameBars()
{
    // Shortcuts come back first, then toolbars, then the menu; a null pointer marks an object gone
    // since the preview opened.
    for (auto& [action, shortcuts] : m_savedShortcuts) {
        if (action)
            action->setShortcuts(shortcuts);
    }
    for (const QPointer<QToolBar>& toolBar : m_hiddenToolBars) {
        if (toolBar)
            toolBar->show();
    }
    if (m_bMenuBarWasVisible && m_pFrame->menuWidget())
        m_pFrame->menuWidget()->show();
}

void CPrintPreview::Close()
{
    if (m_bClosed)
        return;
    // The flag makes a second call a no-op, since the first one has already put the view back and
    // scheduled deletion.
    m_bClosed = true;
    // The preview is taken out only if it is still the central widget; reparenting it to the frame
    // keeps it alive until deleteLater runs.
    if (m_pFrame->centralWidget() == this)
        m_pFrame->takeCentralWidget();
    setParent(m_pFrame);
    hide();
    if (m_replaced) {
        m_pFrame->setCentralWidget(m_replaced);
        m_replaced->show();
    }
    RestoreFrameBars();
    if (m_replaced)
        m_replaced->setFocus();
    if (QStatusBar* status = m_pFrame->findChild<QStatusBar*>())
        status->clearMessage();
    emit closed();
    // deleteLater rather than delete, because Close usually runs inside a signal from one of this
    // widget's own buttons or shortcuts.
    deleteLater();
}

void CPrintPreview::PaintPages(QPrinter* printer)
{
    // The painter begins on the preview's printer and ends when it goes out of scope, after
    // newPage in two-page mode.
    QPainter painter(printer);
    if (m_helper)
        m_helper->PaintPage(painter);
    // Two-page display shows an empty second page beside the picture.
    if (m_nPages == 2)
        printer->newPage();
}

void CPrintPreview::ShowPages(unsigned pages)
{
    m_nPages = pages;
    m_pPagesButton->setText(pages == 2 ? LoadString(AFX_IDS_ONEPAGE) : LoadString(AFX_IDS_TWOPAGE));
    m_pPreview->setViewMode(pages == 2 ? QPrintPreviewWidget::AllPagesView : QPrintPreviewWidget::SinglePageView);
    // updatePreview repaints through PaintPages; page 1 is then selected and the zoom reapplied,
    // because the fitted factor depends on the view mode.
    m_pPreview->updatePreview();
    m_pPreview->setCurrentPage(1);
    ApplyZoom();
}

void CPrintPreview::ApplyZoom()
{
    // Fitting first gives the base factor for the current size and mode; for example, a fit of 0.5
    // at step 2 gives 0.5 × 4 = 2.0.
    m_pPreview->fitInView();
    m_fFitZoomFactor = m_pPreview->zoomFactor();
    if (m_nZoom > 0) {
        m_pPreview->setZoomFactor(m_fFitZoomFactor * std::pow(kZoomStep, m_nZoom));
        // The picture sits at the top left of the page: show that corner
        // rather than the middle of the page.
        if (auto* area = m_pPreview->findChild<QAbstractScrollArea*>()) {
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        }
    }
    UpdateButtons();
}

void CPrintPreview::UpdateButtons()
{
    m_pPreviousButton->setEnabled(CurrentPage() > 1);
    m_pZoomInButton->setEnabled(m_nZoom < kMaxZoom);
    m_pZoomOutButton->setEnabled(m_nZoom > 0);
}

void CPrintPreview::ShowPageInStatusBar()
{
    // The "%u" in the page text is replaced by the current page; with no status bar nothing is
    // shown.
    if (QStatusBar* status = m_pFrame->findChild<QStatusBar*>())
        status->showMessage(
            LoadString(AFX_IDS_PRINTPAGENUM).replace(QStringLiteral("%u"), QString::number(CurrentPage())));
}

int CPrintPreview::CurrentPage() const
{
    return m_pPreview->currentPage();
}

int CPrintPreview::PageCount() const
{
    return m_pPreview->pageCount();
}

void CPrintPreview::PrintAndClose()
{
    // The helper is copied before Close schedules this preview's deletion; the zero-delay timer
    // runs OnFilePrint after this slot returns, with the view back in place, and only if the
    // helper still exists.
    QPointer<CPrintHelper> helper = m_helper;
    Close();
    if (helper)
        QTimer::singleShot(0, helper, &CPrintHelper::OnFilePrint);
}

// There is one page: stepping past it finds nothing and shows page 1 again.
void CPrintPreview::NextPage()
{
    // In two-page mode a step covers both shown pages: page 1 + 2 = 3 is past a count of 2, so
    // page 1 is shown again.
    const int next = CurrentPage() + (m_nPages == 2 ? 2 : 1);
    m_pPreview->setCurrentPage(next <= PageCount() ? next : 1);
    UpdateButtons();
    ShowPageInStatusBar();
}

void CPrintPreview::PreviousPage()
{
    // Clamped so the page never goes below 1.
    m_pPreview->setCurrentPage(std::max(1, CurrentPage() - 1));
    UpdateButtons();
    ShowPageInStatusBar();
}

void CPrintPreview::TogglePages()
{
    ShowPages(m_nPages == 2 ? 1 : 2);
    // The new count is stored in the helper, so the next preview opens in the same mode.
    if (m_helper)
        m_helper->SetPreviewPages(m_nPages);
}

void CPrintPreview::ZoomIn()
{
    // Repeats the button's disabled state, keeping m_nZoom within 0..kMaxZoom.
    if (m_nZoom >= kMaxZoom)
        return;
    ++m_nZoom;
    ApplyZoom();
}

void CPrintPreview::ZoomOut()
{
    // Keeps m_nZoom from going below the fitted view.
    if (m_nZoom <= 0)
        return;
    --m_nZoom;
    ApplyZoom();
}
