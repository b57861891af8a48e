#ifndef VEXMIRA_UI_MAIN_FRAME_H
#define VEXMIRA_UI_MAIN_FRAME_H

#include <functional>

#include <QHash>
#include <QMainWindow>
#include <QRect>

#include "ui/lock_keys.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class CVexmiraApp;
class CVexmiraDoc;
class CPrintHelper;
class CVexmiraView;
class CMapView;
class QDockWidget;

// The main window: menu bar, toolbar, status bar with the message pane and
// the lock-key panes, and the view between them.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    CMainFrame(CVexmiraApp& app, CVexmiraDoc& doc, QWidget* parent = nullptr);

    CVexmiraView* View() const { return m_pView; }
    // The "Mapa de C" pane and its map.
    QDockWidget* MapPane() const { return m_pMapPane; }
    CMapView* MapView() const { return m_pMapView; }
    CPrintHelper* PrintHelper() const { return m_pPrintHelper; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    // The action of a command number, or nullptr.
    QAction* Action(int command) const { return m_actions.value(command); }
    // Entry n of the recent-file menu items (0 is entry 1).
    QAction* RecentFileAction(int index) const;
    QString MessageText() const;
    // The text a pane of the status bar shows now: a lock-key pane's ("" while
    // its key is off), or the pointer's (ID_INDICATOR_POINTER).
    QString IndicatorText(int indicator) const;

    // Tests put their own reading of the lock keys here.
    void SetLockKeyReader(std::function<LockKeys()> reader);

public slots:
    void OnUpdateFrameTitle();
    void OnUpdateRecentFileMenu();
    void OnUpdateKeyIndicators();
    // F10: the first drop-down ("&Archivo") opens, highlighted.
    void OnOpenMenuBar();
    // F11: fullscreen on or off.
    void OnViewFullScreen(bool on);
    // Esc, one rule everywhere: cancels the drag in progress; otherwise
    // restores the committed picture while a preview shows; otherwise leaves
    // fullscreen.
    void OnEscape();
    void OnHelpKeys();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateMapPane();
    void ConnectCommands();
    void ConnectMap();
    void OnUpdateEditMenu();
    void SetMessageText(const QString& text);
    QString IdleText() const;
    void OnPictureProgress(int percent);
    QAction* AddAction(int command);

    CVexmiraApp& m_app;
    CVexmiraDoc& m_doc;
    CVexmiraView* m_pView;
    CPrintHelper* m_pPrintHelper;
    QToolBar* m_wndToolBar = nullptr;
    QDockWidget* m_pMapPane = nullptr;
    CMapView* m_pMapView = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QHash<int, QAction*> m_actions;
    QHash<int, QLabel*> m_indicators;
    QList<QAction*> m_recentFileActions;
    QAction* m_pRecentPlaceholder = nullptr;
    QTimer* m_pIndicatorTimer = nullptr;
    std::function<LockKeys()> m_lockKeyReader;
    int m_nOpenMenus = 0;
    // How the window stood before fullscreen, to go back to it.
    bool m_bMaximizedBeforeFullScreen = false;
    bool m_bFullScreen = false;
    QRect m_normalGeometry;
};

#endif
