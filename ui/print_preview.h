#ifndef VEXMIRA_UI_PRINT_PREVIEW_H
#define VEXMIRA_UI_PRINT_PREVIEW_H

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

class CPrintHelper;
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
    // Puts a preview of the helper's page into frame in place of its central
    // widget (the view). Returns the preview, or nullptr when it cannot be
    // set up.
    static CPrintPreview* Open(QMainWindow* frame, CPrintHelper* helper);

    // Brings the central widget and the window's bars, menu and shortcuts
    // back.
    void Close();

    int CurrentPage() const;
    int PageCount() const;
    unsigned PagesShown() const { return m_nPages; }
    QPrintPreviewWidget* PreviewWidget() const { return m_pPreview; }

signals:
    void closed();

private:
    CPrintPreview(QMainWindow* frame, QWidget* replaced, CPrintHelper* helper);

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
    // The central widget the preview stands in for, kept hidden at its size.
    QPointer<QWidget> m_replaced;
    QPointer<CPrintHelper> m_helper;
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
