#include "main_frame.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/file_error.h"
#include "app/file_io.h"
#include "app/show_message.h"
#include "app/vexmira_app.h"
#include "app/vexmira_doc.h"
#include "engine/core/settings_record.h"
#include "engine/view/view_file.h"
#include "engine/view/view_options.h"
#include "res/frame_resources.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "ui/export_dlg.h"
#include "ui/keys_dlg.h"
#include "ui/map_view.h"
#include "ui/picture_export.h"
#include "ui/print_helper.h"
#include "ui/vexmira_view.h"

namespace {

// Lets a grayed menu item be highlighted, so that its prompt shows in the
// message pane like any other item's.
class CMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Commands that nothing in the program answers; they stay disabled.
// Cortar: there is nothing to cut from a picture.
constexpr int kUnansweredCommands[] = {ID_EDIT_CUT, ID_NEXT_PANE, ID_PREV_PANE};

// "Ver" > "Coloreado"'s radio items and the colourings they choose.
constexpr std::pair<int, vexmira::ColouringKind> kColouringCommands[] = {
    {ID_VIEW_COLOURING_BANDS, vexmira::ColouringKind::Bands},
    {ID_VIEW_COLOURING_SMOOTH, vexmira::ColouringKind::Smooth},
    {ID_VIEW_COLOURING_DISTANCE, vexmira::ColouringKind::Distance},
};

// Room in the pointer's pane for two coordinates and the width, fixed so that
// the panes to its right do not jump about; the view shortens coordinates
// that do not fit.
constexpr int kPointerPaneChars = 48;

// The key that opens the menu bar without the mouse, as Alt does; desktop
// users on every system expect it.
constexpr Qt::Key kMenuBarKey = Qt::Key_F10;

constexpr int kIndicatorPollMs = 250;
// How long a window manager may take to carry out fullscreen.
constexpr int kWindowManagerMs = 300;
constexpr QSize kInitialViewSize(640, 480);

}  // namespace

CMainFrame::CMainFrame(CVexmiraApp& app, CVexmiraDoc& doc, QWidget* parent)
    : QMainWindow(parent),
      m_app(app),
      m_doc(doc),
      m_pView(new CVexmiraView(this)),
      m_pPrintHelper(new CPrintHelper(this, m_pView->PagePainter(), this)),
      m_lockKeyReader(ReadLockKeys)
{
    setCentralWidget(m_pView);
    setWindowIcon(QIcon(QString::fromLatin1(kAppIcon32)));
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateMapPane();
    ConnectCommands();
    LinkDocumentToView();
    setAcceptDrops(true);
    ConnectMap();
    OnUpdateFrameTitle();
    OnUpdateRecentFileMenu();
    // Start with a client area the size of the default grid, so that every
    // grid point gets a pixel of its own.
    const int edge = 2 * m_pView->frameWidth();
    resize(kInitialViewSize.width() + edge, kInitialViewSize.height() + edge + menuBar()->sizeHint().height() +
                                                m_wndToolBar->sizeHint().height() + statusBar()->sizeHint().height());
    // Lay the children out now: a command-line print request prints from a
    // frame that is never shown, with the view's size as the picture's size.
    // activate() places the menu bar too; the layout's own setGeometry()
    // leaves it out and gives its height to the view.
    layout()->invalidate();
    layout()->activate();
    // The zoom and move keys go to the view.
    m_pView->setFocus();
}

QAction* CMainFrame::AddAction(int command)
{
    auto* action = new QAction(this);
    action->setStatusTip(PromptStatusText(command));
    const QString tooltip = PromptTooltip(command);
    if (!tooltip.isEmpty())
        action->setToolTip(tooltip);
    m_actions.insert(command, action);
    return action;
}

void CMainFrame::CreateActions()
{
    const std::function<void(std::span<const MenuItemResource>)> addItems =
        [&](std::span<const MenuItemResource> items) {
            for (const MenuItemResource& item : items) {
                addItems(item.submenu);
                if (item.command == ID_SEPARATOR || item.command == ID_FILE_MRU_FILE1)
                    continue;
                AddAction(item.command)->setText(QString::fromUtf8(item.text));
            }
        };
    for (const PopupResource& popup : MainMenu())
        addItems(popup.items);
    m_pRecentPlaceholder = new QAction(this);
    m_pRecentPlaceholder->setStatusTip(PromptStatusText(ID_FILE_MRU_FILE1));
    for (int i = 0; i < CVexmiraApp::kRecentFileCount; ++i) {
        QAction* action = AddAction(ID_FILE_MRU_FILE1 + i);
        action->setVisible(false);
        m_recentFileActions << action;
    }
    AddAction(ID_NEXT_PANE);
    AddAction(ID_PREV_PANE);

    for (const AcceleratorResource& accelerator : MainAccelerators()) {
        QAction* action = m_actions.value(accelerator.command);
        QList<QKeySequence> keys = action->shortcuts();
        keys << QKeySequence(QString::fromLatin1(accelerator.keys), QKeySequence::PortableText);
        action->setShortcuts(keys);
    }
    for (int command : kUnansweredCommands)
        m_actions.value(command)->setEnabled(false);
    // The pane keys live on the frame itself, as they are in no menu.
    addAction(m_actions.value(ID_NEXT_PANE));
    addAction(m_actions.value(ID_PREV_PANE));

    for (int command : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        m_actions.value(command)->setCheckable(true);
        m_actions.value(command)->setChecked(true);
    }
    m_actions.value(ID_VIEW_MAP)->setCheckable(true);
    m_actions.value(ID_VIEW_FULL_SCREEN)->setCheckable(true);
    m_actions.value(ID_VIEW_WINDOW_GRID)->setCheckable(true);
    // The colourings are one choice of three.
    auto* colourings = new QActionGroup(this);
    for (const int command : {ID_VIEW_COLOURING_BANDS, ID_VIEW_COLOURING_SMOOTH, ID_VIEW_COLOURING_DISTANCE}) {
        m_actions.value(command)->setCheckable(true);
        colourings->addAction(m_actions.value(command));
    }
    m_actions.value(ID_VIEW_COLOURING_BANDS)->setChecked(true);
    // F11 works in fullscreen too, where the menu bar may be out of reach.
    addAction(m_actions.value(ID_VIEW_FULL_SCREEN));
}

void CMainFrame::CreateMenus()
{
    auto* style = new CMenuStyle;
    style->setParent(this);
    for (const PopupResource& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
        menu->setStyle(style);
        connect(menu, &QMenu::aboutToShow, this, [this] {
            ++m_nOpenMenus;
            SetMessageText(QString());
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            m_nOpenMenus = qMax(0, m_nOpenMenus - 1);
            if (m_nOpenMenus == 0)
                SetMessageText(IdleText());
        });
        for (const MenuItemResource& item : popup.items) {
            if (!item.submenu.empty()) {
                QMenu* submenu = menu->addMenu(QString::fromUtf8(item.text));
                submenu->setStyle(style);
                for (const MenuItemResource& entry : item.submenu) {
                    if (entry.command == ID_SEPARATOR)
                        submenu->addSeparator();
                    else
                        submenu->addAction(m_actions.value(entry.command));
                }
            } else if (item.command == ID_SEPARATOR) {
                menu->addSeparator();
            } else if (item.command == ID_FILE_MRU_FILE1) {
                m_pRecentPlaceholder->setText(QString::fromUtf8(item.text));
                m_pRecentPlaceholder->setEnabled(!item.grayed);
                menu->addAction(m_pRecentPlaceholder);
                menu->addActions(m_recentFileActions);
            } else {
                menu->addAction(m_actions.value(item.command));
            }
        }
    }
    auto* menuBarKey = new QShortcut(QKeySequence(kMenuBarKey), this);
    connect(menuBarKey, &QShortcut::activated, this, &CMainFrame::OnOpenMenuBar);
    // An action rather than a shortcut, so that the print preview's own Esc
    // takes over while it shows (it lifts the window's action keys).
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(escape);
    connect(escape, &QAction::triggered, this, &CMainFrame::OnEscape);
}

void CMainFrame::OnViewFullScreen(bool on)
{
    if (on == m_bFullScreen)
        return;
    m_bFullScreen = on;
    m_actions.value(ID_VIEW_FULL_SCREEN)->setChecked(on);
    if (on) {
        m_bMaximizedBeforeFullScreen = isMaximized();
        m_normalGeometry = geometry();
        showFullScreen();
        // Without a window manager (a bare X server) nobody answers the
        // request: the window then covers its screen by itself.
        QTimer::singleShot(kWindowManagerMs, this, [this] {
            if (m_bFullScreen && screen() != nullptr && geometry() != screen()->geometry())
                setGeometry(screen()->geometry());
        });
    } else if (m_bMaximizedBeforeFullScreen) {
        showMaximized();
    } else {
        showNormal();
        QTimer::singleShot(kWindowManagerMs, this, [this] {
            if (!m_bFullScreen && !isMaximized() && screen() != nullptr && geometry() == screen()->geometry())
                setGeometry(m_normalGeometry);
        });
    }
}

void CMainFrame::OnEscape()
{
    if (m_pView->CancelOpenDrag())
        return;
    if (m_pMapView != nullptr && m_pMapView->CancelOpenDrag())
        return;
    if (m_pView->RestoreCommitted())
        return;
    if (m_bFullScreen)
        OnViewFullScreen(false);
}

void CMainFrame::OnHelpKeys()
{
    CKeysDlg dialog(this);
    dialog.exec();
}

// A window manager may put the window into fullscreen by itself. A bare X
// server has none: the window state soon reads "normal" again while the
// window still covers the screen, so only F11 and Esc end fullscreen.
void CMainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isFullScreen() && !m_bFullScreen) {
        m_bFullScreen = true;
        m_actions.value(ID_VIEW_FULL_SCREEN)->setChecked(true);
    }
    QMainWindow::changeEvent(event);
}

void CMainFrame::OnOpenMenuBar()
{
    // The print preview has no menu bar.
    if (!menuBar()->isVisible() || menuBar()->actions().isEmpty())
        return;
    menuBar()->setActiveAction(menuBar()->actions().first());
}

void CMainFrame::CreateToolBar()
{
    // The title names the bar in the context menu of the bars.
    m_wndToolBar = new QToolBar(LoadString(IDS_TOOLBAR_TITLE), this);
    m_wndToolBar->setObjectName(QStringLiteral("m_wndToolBar"));
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setIconSize(QSize(kToolbarButtonWidth, kToolbarButtonHeight));
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    const QPixmap strip(QString::fromLatin1(kToolbarImages));
    int image = 0;
    for (int command : MainToolbarLayout()) {
        if (command == ID_SEPARATOR) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = m_actions.value(command);
        action->setIcon(QIcon(strip.copy(image * kToolbarButtonWidth, 0, kToolbarButtonWidth, kToolbarButtonHeight)));
        action->setIconVisibleInMenu(false);
        ++image;
        m_wndToolBar->addAction(action);
    }

    // The check mark follows the bar however it is hidden, also by closing
    // it while it floats.
    QAction* toggle = m_actions.value(ID_VIEW_TOOLBAR);
    connect(toggle, &QAction::toggled, m_wndToolBar, &QToolBar::setVisible);
    connect(m_wndToolBar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("m_wndStatusBar"));
    m_pMessagePane = new QLabel(bar);
    m_pMessagePane->setTextFormat(Qt::PlainText);
    // A long message is cut at the pane's edge rather than pushing the panes
    // to its right over each other.
    m_pMessagePane->setMinimumWidth(1);
    m_pMessagePane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_pMessagePane, 1);
    for (int indicator : StatusIndicators()) {
        if (indicator == ID_SEPARATOR)
            continue;
        auto* pane = new QLabel(bar);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setTextFormat(Qt::PlainText);
        if (indicator == ID_INDICATOR_POINTER) {
            // A fixed room: the view shortens the coordinates to fit it, so
            // that the text keeps both ends and the panes never move.
            const int room = pane->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kPointerPaneChars;
            pane->setFixedWidth(room + 2 * pane->frameWidth() + 6);
            m_pView->SetPointerRoom(
                [pane, room](const QString& text) { return pane->fontMetrics().horizontalAdvance(text) <= room; });
            bar->addPermanentWidget(pane);
            m_indicators.insert(indicator, pane);
            continue;
        }
        const int textWidth = pane->fontMetrics().horizontalAdvance(LoadString(indicator));
        pane->setFixedWidth(textWidth + 2 * pane->frameWidth() + 6);
        bar->addPermanentWidget(pane);
        m_indicators.insert(indicator, pane);
    }
    SetMessageText(LoadString(AFX_IDS_IDLEMESSAGE));

    // There is no idle hook in Qt; a short poll keeps the panes current.
    m_pIndicatorTimer = new QTimer(this);
    m_pIndicatorTimer->setInterval(kIndicatorPollMs);
    connect(m_pIndicatorTimer, &QTimer::timeout, this, &CMainFrame::OnUpdateKeyIndicators);
    m_pIndicatorTimer->start();
    OnUpdateKeyIndicators();
}

void CMainFrame::CreateMapPane()
{
    // Shown and hidden through its menu item only, which the settings file
    // remembers between runs.
    m_pMapPane = new QDockWidget(LoadString(IDS_MAP_TITLE), this);
    m_pMapPane->setObjectName(QStringLiteral("m_wndMapPane"));
    m_pMapPane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* pane = new QWidget(m_pMapPane);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pMapView = new CMapView(pane);
    auto* pointer = new QLabel(pane);
    pointer->setObjectName(QStringLiteral("m_wndMapPointer"));
    pointer->setTextFormat(Qt::PlainText);
    pointer->setFrameShape(QFrame::Panel);
    pointer->setFrameShadow(QFrame::Sunken);
    // A C of many digits must not widen the pane.
    pointer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_pMapView, 1);
    layout->addWidget(pointer);
    m_pMapPane->setWidget(pane);
    addDockWidget(Qt::RightDockWidgetArea, m_pMapPane);
    // Wide enough for the map's grid, one pixel per point.
    resizeDocks({m_pMapPane}, {m_pMapView->sizeHint().width() + 8}, Qt::Horizontal);
    connect(m_pMapView, &CMapView::pointerTextChanged, pointer, &QLabel::setText);
    QAction* toggle = m_actions.value(ID_VIEW_MAP);
    toggle->setChecked(m_app.MapPaneShown());
    m_pMapPane->setVisible(m_app.MapPaneShown());
    connect(toggle, &QAction::toggled, this, [this](bool shown) {
        // The window grows by the pane rather than narrowing the view, and
        // gives the room back when the pane goes.
        if (!isMaximized() && !isFullScreen() && isVisible() && !m_pMapPane->isFloating()) {
            const int pane = shown ? m_pMapPane->sizeHint().width() : -m_pMapPane->width();
            resize(width() + pane, height());
        }
        m_pMapPane->setVisible(shown);
        m_app.SetMapPaneShown(shown);
        if (!shown)
            m_pView->EndPreview();
    });
}

void CMainFrame::ConnectMap()
{
    const auto text = [](const QString& s) { return s.toStdString(); };
    connect(m_pMapView, &CMapView::hovered, m_pView,
            [this, text](const QString& cx, const QString& cy) { m_pView->PreviewC(text(cx), text(cy)); });
    connect(m_pMapView, &CMapView::left, m_pView, &CVexmiraView::EndPreview);
    connect(m_pMapView, &CMapView::chosen, m_pView,
            [this, text](const QString& cx, const QString& cy) { m_pView->CommitC(text(cx), text(cy)); });
    connect(m_pMapView, &CMapView::snapped, this,
            [this, text](const QString& cx, const QString& cy, const QString& message) {
                if (!cx.isEmpty())
                    m_pView->CommitC(text(cx), text(cy));
                SetMessageText(message);
            });
    // The cross follows the view's C, and the map its colours.
    const auto follow = [this] { m_pMapView->SetCurrent(m_pView->View()); };
    connect(m_pView, &CVexmiraView::historyChanged, m_pMapView, follow);
    connect(m_pView, &CVexmiraView::pictureShown, m_pMapView, follow);
    connect(&m_doc, &CVexmiraDoc::documentChanged, m_pMapView, follow);
    follow();
}

void CMainFrame::ConnectCommands()
{
    connect(m_actions.value(ID_FILE_NEW), &QAction::triggered, &m_app, &CVexmiraApp::OnFileNew);
    connect(m_actions.value(ID_FILE_OPEN), &QAction::triggered, &m_app, &CVexmiraApp::OnFileOpen);
    connect(m_actions.value(ID_FILE_SAVE), &QAction::triggered, &m_doc, &CVexmiraDoc::OnFileSave);
    connect(m_actions.value(ID_FILE_SAVE_AS), &QAction::triggered, &m_doc, &CVexmiraDoc::OnFileSaveAs);
    connect(m_actions.value(ID_FILE_EXPORT_IMAGE), &QAction::triggered, this, &CMainFrame::OnFileExportImage);
    connect(m_actions.value(ID_FILE_PRINT), &QAction::triggered, m_pPrintHelper, &CPrintHelper::OnFilePrint);
    connect(m_actions.value(ID_FILE_PRINT_PREVIEW), &QAction::triggered, m_pPrintHelper,
            &CPrintHelper::OnFilePrintPreview);
    connect(m_actions.value(ID_FILE_PRINT_SETUP), &QAction::triggered, m_pPrintHelper, &CPrintHelper::OnFilePrintSetup);
    connect(m_actions.value(ID_EDIT_UNDO), &QAction::triggered, m_pView, &CVexmiraView::Undo);
    connect(m_actions.value(ID_EDIT_REDO), &QAction::triggered, m_pView, &CVexmiraView::Redo);
    connect(m_actions.value(ID_EDIT_COPY), &QAction::triggered, m_pView, &CVexmiraView::Copy);
    connect(m_actions.value(ID_EDIT_PASTE), &QAction::triggered, m_pView, &CVexmiraView::Paste);
    connect(m_pView, &CVexmiraView::historyChanged, this, &CMainFrame::OnUpdateEditMenu);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::OnUpdateEditMenu);
    OnUpdateEditMenu();
    connect(m_pView, &CVexmiraView::pointerTextChanged, m_indicators.value(ID_INDICATOR_POINTER), &QLabel::setText);
    connect(m_pView, &CVexmiraView::progressChanged, this, &CMainFrame::OnPictureProgress);
    connect(m_pView, &CVexmiraView::statusMessage, this, &CMainFrame::SetMessageText);
    OnUpdateEditMenu();
    connect(m_actions.value(ID_APP_EXIT), &QAction::triggered, &m_app, &CVexmiraApp::OnAppExit);
    connect(m_actions.value(ID_APP_ABOUT), &QAction::triggered, &m_app, &CVexmiraApp::OnAppAbout);
    for (int i = 0; i < m_recentFileActions.size(); ++i)
        connect(m_recentFileActions[i], &QAction::triggered, &m_app, [this, i] { m_app.OnOpenRecentFile(i); });
    connect(m_actions.value(ID_VIEW_STATUS_BAR), &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    connect(m_actions.value(ID_VIEW_FULL_SCREEN), &QAction::triggered, this, &CMainFrame::OnViewFullScreen);
    connect(m_actions.value(ID_HELP_KEYS), &QAction::triggered, this, &CMainFrame::OnHelpKeys);
    connect(m_actions.value(ID_VIEW_ITERATIONS), &QAction::triggered, m_pView, &CVexmiraView::SetIterationLimit);
    connect(m_actions.value(ID_VIEW_GO_TO), &QAction::triggered, m_pView, &CVexmiraView::GoTo);
    for (const auto& [command, kind] : kColouringCommands) {
        connect(m_actions.value(command), &QAction::triggered, m_pView,
                [this, kind = kind] { m_pView->SetColouring(kind); });
    }
    connect(m_actions.value(ID_VIEW_LOAD_PALETTE), &QAction::triggered, m_pView, &CVexmiraView::LoadPalette);
    connect(m_actions.value(ID_VIEW_BASE_PALETTE), &QAction::triggered, m_pView, &CVexmiraView::UseBasePalette);
    // Undo, Redo and Pegar change the colouring too.
    connect(m_pView, &CVexmiraView::historyChanged, this, [this] {
        for (const auto& [command, kind] : kColouringCommands)
            m_actions.value(command)->setChecked(m_pView->View().state.m_colouring == kind);
    });
    QAction* windowGrid = m_actions.value(ID_VIEW_WINDOW_GRID);
    windowGrid->setChecked(m_app.WindowGrid());
    m_pView->SetGridFollowsWindow(m_app.WindowGrid());
    connect(windowGrid, &QAction::toggled, this, [this](bool on) {
        m_pView->SetGridFollowsWindow(on);
        m_app.SetWindowGrid(on);
    });
    connect(m_pView, &CVexmiraView::gridFollowsWindowChanged, windowGrid, &QAction::setChecked);

    connect(&m_doc, &CVexmiraDoc::documentChanged, this, [this] {
        OnUpdateFrameTitle();
        m_pView->update();
    });
    m_pPrintHelper->SetPreviewPages(m_app.PreviewPages());
    connect(m_pPrintHelper, &CPrintHelper::previewPagesChanged, &m_app, &CVexmiraApp::SetPreviewPages);
    connect(&m_app, &CVexmiraApp::recentFilesChanged, this, &CMainFrame::OnUpdateRecentFileMenu);
    connect(&m_app, &CVexmiraApp::printDirectRequested, this, [this](const QString& printerName) {
        if (!m_pPrintHelper->OnFilePrintDirect(printerName))
            m_app.OnPrintDirectFailed();
    });
}

// The menu prompts keep the pane while a menu is open.
void CMainFrame::OnPictureProgress(int percent)
{
    if (m_nOpenMenus > 0)
        return;
    SetMessageText(percent < 0 ? LoadString(AFX_IDS_IDLEMESSAGE) : LoadString(IDS_COMPUTING).arg(percent));
}

void CMainFrame::OnUpdateEditMenu()
{
    m_actions.value(ID_EDIT_UNDO)->setEnabled(m_pView->CanUndo());
    m_actions.value(ID_EDIT_REDO)->setEnabled(m_pView->CanRedo());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    m_actions.value(ID_EDIT_PASTE)->setEnabled(clipboard != nullptr && clipboard->hasText());
}

QAction* CMainFrame::RecentFileAction(int index) const
{
    return m_recentFileActions.value(index);
}

QString CMainFrame::MessageText() const
{
    return m_pMessagePane->text();
}

QString CMainFrame::IndicatorText(int indicator) const
{
    const QLabel* pane = m_indicators.value(indicator);
    return pane != nullptr ? pane->text() : QString();
}

void CMainFrame::SetLockKeyReader(std::function<LockKeys()> reader)
{
    m_lockKeyReader = std::move(reader);
    OnUpdateKeyIndicators();
}

// What the pane shows when no prompt is up: the progress of a picture
// computing, or "Preparado".
QString CMainFrame::IdleText() const
{
    return m_pView->IsComputing() ? LoadString(IDS_COMPUTING).arg(m_pView->Progress())
                                  : LoadString(AFX_IDS_IDLEMESSAGE);
}

void CMainFrame::SetMessageText(const QString& text)
{
    m_pMessagePane->setText(text);
}

void CMainFrame::OnUpdateFrameTitle()
{
    QString title = m_doc.GetTitle();
    // "[*]" would be taken for the modified marker.
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    // A modified document is marked as desktop programs mark it.
    if (m_doc.IsModified())
        title += QLatin1Char('*');
    setWindowTitle(title + QLatin1String(" - ") + PromptStatusText(IDR_MAINFRAME));
    m_pPrintHelper->SetDocumentTitle(m_doc.GetTitle());
}

void CMainFrame::OnUpdateRecentFileMenu()
{
    const CRecentFileList& list = m_app.RecentFiles();
    m_pRecentPlaceholder->setVisible(list.IsEmpty());
    const QString currentDir = QDir::currentPath();
    for (int i = 0; i < m_recentFileActions.size(); ++i) {
        QAction* action = m_recentFileActions[i];
        const bool used = i < list.GetCount();
        action->setVisible(used);
        action->setText(used ? QStringLiteral("&%1 %2").arg(i + 1).arg(list.GetDisplayName(i, currentDir)) : QString());
    }
}

void CMainFrame::OnUpdateKeyIndicators()
{
    const LockKeys keys = m_lockKeyReader ? m_lockKeyReader() : LockKeys{};
    const auto show = [this](int indicator, bool on) {
        if (QLabel* pane = m_indicators.value(indicator))
            pane->setText(on ? LoadString(indicator) : QString());
    };
    show(ID_INDICATOR_CAPS, keys.caps);
    show(ID_INDICATOR_NUM, keys.num);
    show(ID_INDICATOR_SCRL, keys.scroll);
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // An empty tip means the pointer left an item: idle text, or a blank
        // pane while a menu is still open.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty())
            SetMessageText(tip);
        else
            SetMessageText(m_nOpenMenus > 0 ? QString() : IdleText());
        return true;
    }
    return QMainWindow::event(event);
}

namespace {

bool IsDialogGrid(int width, int height)
{
    return std::any_of(vexmira::kGridSizes.begin(), vexmira::kGridSizes.end(),
                       [&](const vexmira::GridSize& size) { return size.width == width && size.height == height; });
}

}  // namespace

void CMainFrame::LinkDocumentToView()
{
    CVexmiraView* view = m_pView;
    CVexmiraDoc::ViewLink link;
    link.current = [view] {
        const vexmira::ExplorerView& shown = view->View();
        return vexmira::ViewOptionsOf(vexmira::PictureState(shown), vexmira::PicturePlane(shown), 1, true);
    };
    link.show = [view](const std::vector<std::string>& tokens, const QString& name) {
        // A picture exported at a size of its own shows at the grid in use.
        std::vector<std::string> shown = tokens;
        vexmira::ViewReading reading;
        vexmira::ReadOptionTokens(tokens, reading);
        if (!IsDialogGrid(reading.state.m_nWidth, reading.state.m_nHeight)) {
            const std::vector<std::string> grid = {
                "--grid", std::to_string(view->State().m_nWidth) + "x" + std::to_string(view->State().m_nHeight)};
            shown = vexmira::ViewTokensKeptBefore(tokens, grid);
            shown.insert(shown.end(), grid.begin(), grid.end());
        }
        QStringList text;
        for (const std::string& token : shown)
            text << QString::fromStdString(token);
        return view->ShowView(text.join(QLatin1Char(' '))).view ? QString()
                                                                : LoadString(IDS_VIEW_FILE_NO_VIEW).arg(name);
    };
    m_doc.SetViewLink(std::move(link));
    connect(m_pView, &CVexmiraView::historyChanged, &m_doc, &CVexmiraDoc::OnViewChanged);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_doc.SaveModified()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

namespace {

// The one local file a drag carries, or "".
QString DroppedFile(const QMimeData* data)
{
    const QList<QUrl> urls = data != nullptr ? data->urls() : QList<QUrl>();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The program the file came from waits until the drop is over: the open,
    // with its questions and messages, comes after.
    QTimer::singleShot(0, &m_app, [app = &m_app, path] { app->OpenDocumentFile(path); });
}

void CMainFrame::OnFileExportImage()
{
    const vexmira::ExplorerView& view = m_pView->View();
    CPictureExport::Picture picture{vexmira::PictureState(view), vexmira::PicturePlane(view), 1, true};
    CExportDlg dialog({picture.state.m_nWidth + 1, picture.state.m_nHeight + 1, 1, true}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CExportDlg::Values values = dialog.GetValues();
    const QString path = m_app.PromptExportFileName(m_doc.NameWithExtension(QStringLiteral(".png")));
    if (path.isEmpty())
        return;
    picture.state.m_nWidth = values.width - 1;
    picture.state.m_nHeight = values.height - 1;
    picture.supersample = values.supersample;
    picture.strip = values.strip;
    int error = 0;
    std::unique_ptr<CAtomicFile> file = CAtomicFile::Open(path, error);
    if (file == nullptr) {
        ReportFileError(this, error, path);
        return;
    }
    CPictureExport job(picture, std::move(file));
    QProgressDialog progress(LoadString(IDS_EXPORT_PROGRESS).arg(QFileInfo(path).fileName()),
                             LoadString(IDS_PRINT_CANCEL), 0, 100, this);
    progress.setWindowTitle(LoadString(IDS_EXPORT_TITLE));
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::ApplicationModal);
    // The loop ends when the picture is written or Cancelar is pressed; a
    // picture that is done before the loop runs has set ended already.
    QEventLoop loop;
    bool ended = false;
    QTimer poll;
    const auto end = [&] {
        ended = true;
        poll.stop();
        progress.hide();
        loop.quit();
    };
    connect(&job, &CPictureExport::finished, &loop, end);
    connect(&progress, &QProgressDialog::canceled, &loop, end);
    poll.setInterval(100);
    // A value at the bar's minimum would start the dialog's own timer that
    // shows it, and that could show it again after the export has ended:
    // the bar stays empty until 1 %.
    connect(&poll, &QTimer::timeout, &progress, [&] {
        if (const int percent = job.Percent(); percent > 0)
            progress.setValue(percent);
    });
    progress.show();
    poll.start();
    job.Start();
    if (!ended)
        loop.exec();
    poll.stop();
    // Cancelar, Esc or the close box: the file is left unnamed and goes.
    if (progress.wasCanceled())
        job.Cancel();
    job.Wait();
    switch (job.GetResult()) {
        case CPictureExport::Result::WriteFailed:
            ReportFileError(this, job.WriteError(), path);
            break;
        case CPictureExport::Result::OutOfMemory:
            ShowMessage(this, IDS_EXPORT_FAILED);
            break;
        default:
            break;
    }
}
