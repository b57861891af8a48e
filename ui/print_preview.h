#ifndef VEXMIRA_UI_PRINT_PREVIEW_H
#define VEXMIRA_UI_PRINT_PREVIEW_H

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

class CVexmiraView;
class QAction;
class QMainWindow;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QToolBar;

// The print preview, shown inside the main window in place of the view, with
// its own bar of buttons. While it is open the menu bar and the toolbars are
// hidden and the window's own shortcuts are off; the status bar stays.
class CPrintPreview : public QWidget {
    Q_OBJECT

public:
    // Puts a preview of the view's page into frame, whose central widget the
    // view must be. Returns the preview, or nullptr when it cannot be set up.
    static CPrintPreview* Open(QMainWindow* frame, CVexmiraView* view);

    // Brings the view and the window's bars, menu and shortcuts back.
    void Close();

    int CurrentPage() const;
    int PageCount() const;
    unsigned PagesShown() const { return m_nPages; }
    QPrintPreviewWidget* PreviewWidget() const { return m_pPreview; }

signals:
    void closed();

private:
    CPrintPreview(QMainWindow* frame, CVexmiraView* view);

    void HideFrameBars();
    void RestoreFrameBars();
    void PaintPages(QPrinter* printer);
    void ShowPages(unsigned pages);
    void ApplyZoom();
    void UpdateButtons();
    void ShowPageInStatusBar();

    void PrintAndClose();
    void NextPage();
    void PreviousPage();
    void TogglePages();
    void ZoomIn();
    void ZoomOut();

    QMainWindow* m_pFrame;
    QPointer<CVexmiraView> m_view;
    QSize m_clientSize;
    QPrintPreviewWidget* m_pPreview = nullptr;
    QPushButton* m_pNextButton = nullptr;
    QPushButton* m_pPreviousButton = nullptr;
    QPushButton* m_pPagesButton = nullptr;
    QPushButton* m_pZoomInButton = nullptr;
    QPushButton* m_pZoomOutButton = nullptr;
    unsigned m_nPages = 1;
    int m_nZoom = 0;
    qreal m_fFitZoomFactor = 1.0;

    bool m_bMenuBarWasVisible = false;
    QList<QPointer<QToolBar>> m_hiddenToolBars;
    QList<QPair<QPointer<QAction>, QList<QKeySequence>>> m_savedShortcuts;
    bool m_bClosed = false;
};

#endif
