/*
 * Drives the application's main frame through its menus, shortcuts, toolbar, status bar panes and
 * dialogs, and checks what each shows and does. init builds a fresh CVexmiraApp for every test,
 * with its profile in a temporary folder, opens a new document and waits for the frame to be
 * active. It also replaces the lock-key reader so the indicator panes follow the test rather than
 * the machine's keyboard. cleanup destroys the app and with it the frame, so no state carries from
 * one test to the next. Modal dialogs are answered by ModalDialogDriver callbacks, and messages
 * are caught through SetMessageSink.
 */
#include <algorithm>
#include <chrono>
#include <memory>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/show_message.h"
#include "app/vexmira_app.h"
#include "app/vexmira_doc.h"
#include "engine/core/fractal_state.h"
#include "engine/core/palette_file.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "ui/keys_dlg.h"
#include "ui/main_frame.h"
#include "ui/settings_dlg.h"
#include "ui/vexmira_view.h"

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. init and cleanup run around each one.
    void initTestCase();
    void init();
    void cleanup();

    void titleShowsTheUntitledDocument();
    void menusHoldTheirItems_data();
    void menusHoldTheirItems();
    void editCommandsAndPaneKeysStayDisabled();
    void shortcutsBelongToTheirCommands_data();
    void shortcutsBelongToTheirCommands();
    void answeredShortcutsAct_data();
    void answeredShortcutsAct();
    void highlightedMenuItemShowsItsPrompt_data();
    void highlightedMenuItemShowsItsPrompt();
    void toolbarHasTenPlacesWithTooltips();
    void toolbarButtonPromptUntilThePointerLeaves();
    void barTogglesHideAndShowWithCheckMarks_data();
    void barTogglesHideAndShowWithCheckMarks();
    void toolbarHiddenOtherwiseClearsItsCheckMark();
    void lockPanesShowOnlyWhileTheirKeyIsOn_data();
    void lockPanesShowOnlyWhileTheirKeyIsOn();
    void hiddenFrameHasItsViewLaidOut();
    void f10OpensTheArchivoMenu();
    void recentFileItemsStayShort_data();
    void recentFileItemsStayShort();
    void undoAndRedoFollowTheHistory_data();
    void undoAndRedoFollowTheHistory();
    void pointerPaneShowsThePlanePoint();
    void toolbarHasItsTitle();
    void messagePaneShowsTheProgressThenPreparado();
    void mnemonicsAreUniqueWithinEachMenu();
    void gridFollowsTheWindowWhileItsItemIsChecked();
    void pointerPaneFitsAtTheDefaultSize_data();
    void pointerPaneFitsAtTheDefaultSize();
    void f11TogglesFullScreenAndEscLeavesIt();
    void escCancelsTheDragThenThePreviewThenFullScreen();
    void colouringItemsChooseAndFollowTheHistory();
    void paletteItemsLoadAFileAndGoBackToTheBase_data();
    void paletteItemsLoadAFileAndGoBackToTheBase();
    void keysHelpListsEveryAnsweredShortcut();

private:
    // Looks up a top-level menu by its exact title, ampersand included.
    QMenu* Popup(const QString& title) const;

    // Holds the profile files for the run, so no test reads or writes the user's settings.
    QTemporaryDir m_dir;
    std::unique_ptr<CVexmiraApp> m_app;
    // Not owned: it points into m_app's main window and is cleared whenever the app is reset.
    CMainFrame* m_frame = nullptr;
};

void MainFrameTest::initTestCase()
{
    // Qt's test mode sends standard locations to test-only folders, so settings and caches from a
    // normal run are neither read nor changed.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void MainFrameTest::init()
{
    // The factory lambda gives the app its frame. The profile file sits in the temporary folder,
    // so each test starts from the same empty profile.
    m_app = std::make_unique<CVexmiraApp>([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                                          CProfileStore(m_dir.filePath(QStringLiteral("vexmira.ini"))));
    // The main window is read only after OnFileNew, and the cast is checked before anything uses
    // it.
    m_app->OnFileNew();
    m_frame = qobject_cast<CMainFrame*>(m_app->GetMainWnd());
    QVERIFY(m_frame != nullptr);
    // The reader returns a default LockKeys, so the indicator panes start the same on every
    // machine.
    m_frame->SetLockKeyReader([] { return LockKeys{}; });
    m_frame->show();
    // Key clicks sent to the frame reach its shortcuts only once it is the active window.
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
}

void MainFrameTest::cleanup()
{
    // Resetting the app destroys the frame, so m_frame is cleared in the next line to avoid a
    // dangling pointer.
    m_app.reset();
    m_frame = nullptr;
}

void MainFrameTest::undoAndRedoFollowTheHistory_data()
{
    QTest::addColumn<QString>("undoKeys");
    QTest::addColumn<QString>("redoKeys");
    // Both the main and the alternate key pairs must walk the same history.
    QTest::newRow("Ctrl+Z, Ctrl+Y") << "Ctrl+Z"
                                    << "Ctrl+Y";
    QTest::newRow("Alt+Backspace, Ctrl+Shift+Z") << "Alt+Backspace"
                                                 << "Ctrl+Shift+Z";
}

// The keys reach the view's history; each item is enabled only while it has
// a step to take, and "Nuevo" keeps the history as it keeps the picture.
void MainFrameTest::undoAndRedoFollowTheHistory()
{
    QFETCH(QString, undoKeys);
    QFETCH(QString, redoKeys);
    const auto press = [this](const QString& keys) {
        // Only the first key combination of the sequence is pressed, with its modifiers passed
        // separately to keyClick.
        const QKeyCombination combination = QKeySequence(keys)[0];
        QTest::keyClick(m_frame, combination.key(), combination.keyboardModifiers());
    };
    CVexmiraView* view = m_frame->View();
    QAction* undo = m_frame->Action(ID_EDIT_UNDO);
    QAction* redo = m_frame->Action(ID_EDIT_REDO);
    QCOMPARE(redo->statusTip(), QString::fromUtf8("Rehace la última acción deshecha"));
    QCOMPARE(redo->toolTip(), QStringLiteral("Rehacer"));
    const float xMin = view->State().m_xMin;
    // Plus on the view changes the window edges, which gives the history one step.
    QTest::keyClick(view, Qt::Key_Plus);
    QVERIFY(view->State().m_xMin != xMin);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    {
        // The change is not saved: No to the question.
        ModalDialogDriver<QMessageBox> no([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
        m_app->OnFileNew();
        QCOMPARE(no.Shown(), 1);
    }
    // The keys go to the frame again once the question has gone.
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
    QVERIFY(undo->isEnabled());

    // Undo brings back the exact starting edge, so an exact compare is expected.
    press(undoKeys);
    QCOMPARE(view->State().m_xMin, xMin);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    press(redoKeys);
    QVERIFY(view->State().m_xMin != xMin);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
}

// Left of the lock-key panes; empty while the pointer is elsewhere.
void MainFrameTest::pointerPaneShowsThePlanePoint()
{
    CVexmiraView* view = m_frame->View();
    QCOMPARE(m_frame->IndicatorText(ID_INDICATOR_POINTER), QString());
    // The offset is taken from the contents rect, so it is measured in the view's own drawing
    // area.
    const QPoint at = view->contentsRect().topLeft() + QPoint(160, 120);
    QTest::mouseMove(view, at);
    // QTRY waits because the pane is updated from the move event, not within mouseMove.
    QTRY_COMPARE(m_frame->IndicatorText(ID_INDICATOR_POINTER), QStringLiteral("x = -0.9000   y = 0.6000   ancho 3.6"));
    QEvent leave(QEvent::Leave);
    // A Leave event is sent directly, so the clearing does not depend on where the real pointer
    // is.
    QApplication::sendEvent(view, &leave);
    QCOMPARE(m_frame->IndicatorText(ID_INDICATOR_POINTER), QString());

    QList<QLabel*> panes;
    // Only labels drawn as a Panel count as panes here.
    for (QLabel* label : m_frame->statusBar()->findChildren<QLabel*>())
        if (label->frameShape() == QFrame::Panel)
            panes << label;
    // Sorted by x, so first() is the leftmost pane, the pointer's, which must be wider than the
    // rightmost.
    std::sort(panes.begin(), panes.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QCOMPARE(panes.size(), 4);
    QVERIFY(panes.first()->width() > panes.last()->width());
}

// The bars' context menu names the toolbar.
void MainFrameTest::toolbarHasItsTitle()
{
    QCOMPARE(m_frame->ToolBar()->windowTitle(), QStringLiteral("Barra de herramientas"));
    // The popup menu is built on demand, is read once and is deleted right after.
    QMenu* menu = m_frame->createPopupMenu();
    QVERIFY(menu != nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    delete menu;
    QVERIFY2(texts.contains(QStringLiteral("Barra de herramientas")), qPrintable(texts.join(u'|')));
}

QMenu* MainFrameTest::Popup(const QString& title) const
{
    // Returns null when no title matches, so every caller checks the result before using it.
    for (QAction* action : m_frame->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

void MainFrameTest::titleShowsTheUntitledDocument()
{
    QCOMPARE(m_frame->windowTitle(), QString::fromUtf8("Sin título - Vexmira"));
}

void MainFrameTest::menusHoldTheirItems_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("Archivo") << "&Archivo"
                             << QStringList{"&Nuevo\tCtrl+N",
                                            "&Abrir...\tCtrl+A",
                                            "&Guardar\tCtrl+G",
                                            "Guardar c&omo...",
                                            "&Exportar imagen...",
                                            "-",
                                            "&Imprimir...\tCtrl+I",
                                            QString::fromUtf8("&Presentación preliminar"),
                                            "Con&figurar impresora...",
                                            "-",
                                            "Archivo reciente",
                                            "-",
                                            "&Salir"};
    QTest::newRow("Editar") << "&Editar" << QStringList{"&Deshacer\tCtrl+Z", "&Rehacer\tCtrl+Y", "-",
                                                        "Cor&tar\tCtrl+X",   "&Copiar\tCtrl+C",  "&Pegar\tCtrl+V"};
    QTest::newRow("Ver") << "&Ver"
                         << QStringList{"Barra de &herramientas",
                                        "Barra de &estado",
                                        "&Mapa de C	F3",
                                        "-",
                                        QString::fromUtf8("&Rejilla del tamaño de la ventana"),
                                        "&Pantalla completa	F11",
                                        "-",
                                        QString::fromUtf8("&Límite de iteraciones..."),
                                        "&Ir a...",
                                        "C&oloreado"};
    QTest::newRow("Ayuda") << "Ay&uda" << QStringList{"&Acerca de Vexmira...", QString::fromUtf8("&Teclas y ratón...")};
}

void MainFrameTest::menusHoldTheirItems()
{
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    QMenu* menu = Popup(title);
    QVERIFY(menu != nullptr);
    QStringList shown;
    // Only visible actions are listed, separators as "-", and each text with its tab-separated
    // shortcut.
    for (QAction* action : menu->actions()) {
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(shown, items);
    // The menu bar holds exactly these four menus.
    QCOMPARE(m_frame->menuBar()->actions().size(), 4);
}

void MainFrameTest::pointerPaneFitsAtTheDefaultSize_data()
{
    QTest::addColumn<QString>("width");
    // The widths grow from a short decimal to exponents such as 1e-40, and each must still fit in
    // the pane.
    for (const char* width : {"3.6", "1e-12", "1e-16", "1e-40"})
        QTest::newRow(width) << QString::fromLatin1(width);
}

// At the default size the pointer's pane shows its whole text, the width
// whole at its end, and the panes never overlap, also while a long message
// shows beside them.
void MainFrameTest::pointerPaneFitsAtTheDefaultSize()
{
    QFETCH(QString, width);
    CVexmiraView* view = m_frame->View();
    // Pasting this text sets grid, constant, centre and width. The long centre makes both
    // coordinates as long as they can get.
    QGuiApplication::clipboard()->setText(
        QStringLiteral(
            "--grid 640x480 --c 0.36,0.1 --center -0.4961205903660413112345,0.1234567890123456789 --width ") +
        width);
    view->Paste();
    // Moving twice makes sure a move event arrives at the final point even if the pointer already
    // sat there.
    QTest::mouseMove(view, view->contentsRect().topLeft() + QPoint(20, 20));
    QTest::mouseMove(view, view->contentsRect().topLeft() + QPoint(211, 133));
    QTRY_VERIFY(!m_frame->IndicatorText(ID_INDICATOR_POINTER).isEmpty());
    QLabel* pane = nullptr;
    for (QLabel* label : m_frame->statusBar()->findChildren<QLabel*>()) {
        // The pane is found by matching its text to IndicatorText. Empty labels are skipped so a
        // blank pane cannot match.
        if (label->text() == m_frame->IndicatorText(ID_INDICATOR_POINTER) && !label->text().isEmpty())
            pane = label;
    }
    QVERIFY(pane != nullptr);
    const QString text = pane->text();
    QVERIFY2(text.endsWith(QStringLiteral("ancho ") + width), qPrintable(text));
    // The pane is measured with its own font metrics, so a clipped text fails even if the label
    // reports that text.
    QVERIFY2(pane->fontMetrics().horizontalAdvance(text) <= pane->contentsRect().width(), qPrintable(text));
    QVERIFY2(text.startsWith(QStringLiteral("x = ")), qPrintable(text));

    // A long message is put in the first label to crowd the panes beside it.
    m_frame->statusBar()->findChildren<QLabel*>().first()->setText(
        QStringLiteral("Calculando la imagen: 99 % y un texto largo que no cabe en el panel de mensajes"));
    // The layout is activated now so the geometries read below already account for the long text.
    m_frame->statusBar()->layout()->activate();
    QList<QRect> panes;
    for (QLabel* label : m_frame->statusBar()->findChildren<QLabel*>()) {
        if (label->isVisible())
            panes << label->geometry();
    }
    for (int a = 0; a < panes.size(); ++a) {
        // Each pane must lie within the bar and overlap no other pane.
        QVERIFY(panes[a].right() < m_frame->statusBar()->width());
        for (int b = a + 1; b < panes.size(); ++b)
            QVERIFY2(!panes[a].intersects(panes[b]), "two panes of the status bar overlap");
    }
}

// The grid is the client area in device pixels while the item is checked:
// resizing is no step, a step back keeps the window's grid, a grid of the
// dialog turns the item off, and the choice is kept between runs.
void MainFrameTest::gridFollowsTheWindowWhileItsItemIsChecked()
{
    CVexmiraView* view = m_frame->View();
    QAction* item = m_frame->Action(ID_VIEW_WINDOW_GRID);
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());
    // Growing the frame by 101x37 takes the 640x480 client area to 741x517, while the grid stays
    // at 640 until the item is checked.
    m_frame->resize(m_frame->size() + QSize(101, 37));
    QTRY_COMPARE(view->ClientSize(), QSize(741, 517));
    QCOMPARE(view->State().m_nWidth, 640);

    // Checking the item takes the client size as the grid at once, without adding a history step
    // or marking the document changed.
    item->trigger();
    QCOMPARE(view->State().m_nWidth, 741);
    QCOMPARE(view->State().m_nHeight, 517);
    QVERIFY(!view->CanUndo());
    // Shrinking by 200x100 gives a 541x417 grid, again with no step and no asterisk in the title.
    m_frame->resize(m_frame->size() - QSize(200, 100));
    QTRY_COMPARE(view->State().m_nWidth, 541);
    QCOMPARE(view->State().m_nHeight, 417);
    QVERIFY(!view->CanUndo());
    QVERIFY(!m_frame->windowTitle().contains(QLatin1Char('*')));

    // A zoom makes a real step, then the frame grows by 10x10 to a 551x427 grid.
    QTest::keyClick(view, Qt::Key_Plus);
    m_frame->resize(m_frame->size() + QSize(10, 10));
    QTRY_COMPARE(view->State().m_nWidth, 551);
    // Undo brings the window edges back but keeps the grid the window gives, 551 wide.
    view->Undo();
    QCOMPARE(view->State().m_nWidth, 551);
    QCOMPARE(view->State().m_xMin, vexmira::kDefaultXMin);
    view->WaitForPicture();
    // The picture has one column more than the grid width: a grid 551 wide gives 552 columns, for
    // points 0 to 551.
    QCOMPARE(view->Picture().Grid().columns, 552);
    QVERIFY(QGuiApplication::clipboard() != nullptr);
    // The copied command text carries the grid in use, which shows the window's grid travels with
    // the state.
    view->Copy();
    QVERIFY2(QGuiApplication::clipboard()->text().contains(QStringLiteral("--grid 551x427")),
             qPrintable(QGuiApplication::clipboard()->text()));

    m_app->SaveStdProfileSettings();
    QSettings saved(m_app->ProfileStore().FileName(), QSettings::IniFormat);
    // The checked item is saved as WindowGrid=1 in the Settings group.
    QCOMPARE(saved.value(QStringLiteral("Settings/WindowGrid")).toString(), QStringLiteral("1"));

    // The dialog's 800x600 is a fixed grid again.
    ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
        // The right click opens the settings dialog, and the driver picks the 800 resolution and
        // accepts.
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_RES_800)), Qt::LeftButton);
        dialog.accept();
    });
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, view->contentsRect().topLeft() + QPoint(20, 20));
    QCOMPARE(driver.Shown(), 1);
    // A fixed grid from the dialog unchecks the item, and later resizes no longer touch the grid.
    QVERIFY(!item->isChecked());
    QCOMPARE(view->State().m_nWidth, 800);
    m_frame->resize(m_frame->size() + QSize(30, 30));
    // 551 plus 30 gives a client width of 581, while the grid stays 800.
    QTRY_COMPARE(view->ClientSize().width(), 581);
    QCOMPARE(view->State().m_nWidth, 800);
    m_app->SaveStdProfileSettings();
    // sync() rereads the file that the second save rewrote.
    saved.sync();
    // With the item off, the key is removed rather than saved as 0.
    QVERIFY(!saved.contains(QStringLiteral("Settings/WindowGrid")));
}

// A mnemonic letter reaches one item of its menu only.
void MainFrameTest::mnemonicsAreUniqueWithinEachMenu()
{
    for (QAction* popup : m_frame->menuBar()->actions()) {
        QSet<QChar> letters;
        // The letter after the first ampersand is taken, lowercased, and must not repeat within
        // one menu. Separators, texts with no ampersand and a trailing ampersand are skipped.
        for (QAction* action : popup->menu()->actions()) {
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (action->isSeparator() || amp < 0 || amp + 1 >= text.size())
                continue;
            const QChar letter = text.at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(popup->text() + QStringLiteral(": ") + text));
            letters.insert(letter);
        }
    }
}

void MainFrameTest::f11TogglesFullScreenAndEscLeavesIt()
{
    QAction* item = m_frame->Action(ID_VIEW_FULL_SCREEN);
    QVERIFY(item->isCheckable());
    QVERIFY(item->shortcuts().contains(QKeySequence(Qt::Key_F11)));
    // Each F11 flips both the window state and the item's check mark. QTRY waits for the window
    // manager to apply the change.
    QTest::keyClick(m_frame->View(), Qt::Key_F11);
    QTRY_VERIFY(m_frame->isFullScreen());
    QVERIFY(item->isChecked());
    QTest::keyClick(m_frame->View(), Qt::Key_F11);
    QTRY_VERIFY(!m_frame->isFullScreen());
    QVERIFY(!item->isChecked());
    // Triggering the item works the same as the key, and Esc then leaves full screen and unchecks
    // it.
    item->trigger();
    QTRY_VERIFY(m_frame->isFullScreen());
    QTest::keyClick(m_frame->View(), Qt::Key_Escape);
    QTRY_VERIFY(!m_frame->isFullScreen());
    QVERIFY(!item->isChecked());
}

// Esc does one thing at a time, the first that applies: the drag, the
// preview, fullscreen.
void MainFrameTest::escCancelsTheDragThenThePreviewThenFullScreen()
{
    CVexmiraView* view = m_frame->View();
    // Full screen is entered directly, so the Esc steps below start with all three things active.
    m_frame->OnViewFullScreen(true);
    QTRY_VERIFY(m_frame->isFullScreen());
    int restored = 0;
    // The restorer only counts its calls, which shows when Esc reaches the preview.
    view->SetPreviewRestorer([&] { ++restored; });
    const QPoint at = view->contentsRect().topLeft() + QPoint(100, 100);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(view, at + QPoint(120, 80));
    // Press then move starts a drag with a visible band.
    QVERIFY(view->IsDragging());
    QVERIFY(!view->BandRect().isEmpty());

    // The first Esc cancels only the drag: the preview is not restored and full screen stays.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!view->IsDragging());
    QVERIFY(view->BandRect().isEmpty());
    QCOMPARE(restored, 0);
    QVERIFY(m_frame->isFullScreen());
    // Releasing after the cancel must not zoom, so no step is added to the history.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(120, 80));
    QVERIFY(!view->CanUndo());

    // The second Esc restores the preview once and leaves full screen.
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(restored, 1);
    QVERIFY(!view->IsPreviewShowing());
    QVERIFY(m_frame->isFullScreen());

    // The third Esc leaves full screen without touching the preview again.
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!m_frame->isFullScreen());
    QCOMPARE(restored, 1);
}

// Every shortcut that does something is in the table, by its Spanish name.
void MainFrameTest::keysHelpListsEveryAnsweredShortcut()
{
    QStringList listed;
    // The driver reads the table while the dialog is still open, then closes it with Esc. Each
    // row's second column must be non-empty, and its first column may list several keys split by
    // ", ".
    ModalDialogDriver<CKeysDlg> driver([&](CKeysDlg& dialog) {
        QTableWidget* table = dialog.Table();
        QCOMPARE(table->columnCount(), 2);
        for (int row = 0; row < table->rowCount(); ++row) {
            QVERIFY(!table->item(row, 1)->text().isEmpty());
            listed << table->item(row, 0)->text().split(QStringLiteral(", "));
        }
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    m_frame->Action(ID_HELP_KEYS)->trigger();
    QCOMPARE(driver.Shown(), 1);
    const QString all = listed.join(QLatin1Char('|'));
    // Disabled actions and submenu actions are skipped. Every shortcut of the rest must appear in
    // the table.
    for (QAction* action : m_frame->findChildren<QAction*>()) {
        if (!action->isEnabled() || action->menu() != nullptr)
            continue;
        for (const QKeySequence& keys : action->shortcuts()) {
            // PortableText names are turned into the table's Spanish names: Shift becomes Mayús,
            // Backspace becomes Retroceso, and Ins becomes Insert.
            QString spanish = keys.toString(QKeySequence::PortableText);
            spanish.replace(QStringLiteral("Shift"), QString::fromUtf8("Mayús"))
                .replace(QStringLiteral("Backspace"), QStringLiteral("Retroceso"))
                .replace(QStringLiteral("Ins"), QStringLiteral("Insert"));
            // A match may be a whole listed entry or part of the joined text, which covers keys
            // listed inside a longer entry.
            QVERIFY2(listed.contains(spanish) || all.contains(spanish), qPrintable(spanish));
        }
    }
    // Inputs that are not shortcuts are checked by their first part only: "F10, Alt" must show
    // "F10".
    for (const char* input : {"Esc", "F10, Alt", "Rueda adelante / atrás", "Arrastrar con el botón izquierdo"})
        QVERIFY2(all.contains(QString::fromUtf8(input).split(QStringLiteral(", ")).first()), input);
}

void MainFrameTest::editCommandsAndPaneKeysStayDisabled()
{
    // Deshacer and Rehacer too, while there is no step to take; Cortar has
    // nothing to cut from a picture.
    for (int command : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_NEXT_PANE, ID_PREV_PANE})
        QVERIFY2(!m_frame->Action(command)->isEnabled(), qPrintable(QString::number(command)));
    // These stay enabled on a fresh, unchanged document.
    for (int command : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_EXPORT_IMAGE, ID_FILE_PRINT,
                        ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_APP_EXIT, ID_APP_ABOUT, ID_VIEW_TOOLBAR,
                        ID_VIEW_STATUS_BAR, ID_EDIT_COPY})
        QVERIFY2(m_frame->Action(command)->isEnabled(), qPrintable(QString::number(command)));
    const QList<QAction*> fileItems = Popup(QStringLiteral("&Archivo"))->actions();
    const auto placeholder = std::find_if(fileItems.begin(), fileItems.end(),
                                          [](QAction* a) { return a->text() == QStringLiteral("Archivo reciente"); });
    // The fresh profile has no recent files, so only the disabled placeholder item stands in the
    // list.
    QVERIFY(placeholder != fileItems.end());
    QVERIFY(!(*placeholder)->isEnabled());
}

void MainFrameTest::shortcutsBelongToTheirCommands_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("command");
    QTest::newRow("new") << "Ctrl+N" << ID_FILE_NEW;
    QTest::newRow("open") << "Ctrl+A" << ID_FILE_OPEN;
    QTest::newRow("save") << "Ctrl+G" << ID_FILE_SAVE;
    QTest::newRow("print") << "Ctrl+I" << ID_FILE_PRINT;
    QTest::newRow("undo") << "Ctrl+Z" << ID_EDIT_UNDO;
    QTest::newRow("cut") << "Ctrl+X" << ID_EDIT_CUT;
    QTest::newRow("copy") << "Ctrl+C" << ID_EDIT_COPY;
    QTest::newRow("paste") << "Ctrl+V" << ID_EDIT_PASTE;
    // Several commands take a second, alternate key as well as their main one.
    QTest::newRow("undo alt backspace") << "Alt+Backspace" << ID_EDIT_UNDO;
    QTest::newRow("redo") << "Ctrl+Y" << ID_EDIT_REDO;
    QTest::newRow("redo ctrl shift z") << "Ctrl+Shift+Z" << ID_EDIT_REDO;
    QTest::newRow("cut shift delete") << "Shift+Del" << ID_EDIT_CUT;
    QTest::newRow("copy ctrl insert") << "Ctrl+Ins" << ID_EDIT_COPY;
    QTest::newRow("paste shift insert") << "Shift+Ins" << ID_EDIT_PASTE;
    QTest::newRow("next pane") << "F6" << ID_NEXT_PANE;
    QTest::newRow("previous pane") << "Shift+F6" << ID_PREV_PANE;
}

void MainFrameTest::shortcutsBelongToTheirCommands()
{
    QFETCH(QString, keys);
    QFETCH(int, command);
    QVERIFY(m_frame->Action(command)->shortcuts().contains(QKeySequence(keys)));
}

void MainFrameTest::answeredShortcutsAct_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("acts");
    QTest::newRow("Ctrl+N acts") << "Ctrl+N" << ID_FILE_NEW << true;
    QTest::newRow("Ctrl+X does nothing") << "Ctrl+X" << ID_EDIT_CUT << false;
    QTest::newRow("Shift+Ins does nothing") << "Shift+Ins" << ID_EDIT_PASTE << false;
    QTest::newRow("F6 does nothing") << "F6" << ID_NEXT_PANE << false;
}

void MainFrameTest::answeredShortcutsAct()
{
    QFETCH(QString, keys);
    QFETCH(int, command);
    QFETCH(bool, acts);
    // The spy counts triggered signals. A disabled action does not trigger, so its key gives 0.
    QSignalSpy spy(m_frame->Action(command), &QAction::triggered);
    const QKeyCombination combination = QKeySequence(keys)[0];
    QTest::keyClick(m_frame, combination.key(), combination.keyboardModifiers());
    // Ctrl+N must trigger once. Cut, Paste and Next pane are disabled on a fresh picture and so do
    // nothing.
    QCOMPARE(spy.count(), acts ? 1 : 0);
}

void MainFrameTest::highlightedMenuItemShowsItsPrompt_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("print") << "&Archivo" << ID_FILE_PRINT << "Imprime el documento activo";
    QTest::newRow("grayed copy") << "&Editar" << ID_EDIT_COPY << "Copia la selección y la coloca en el portapapeles";
    QTest::newRow("toolbar toggle") << "&Ver" << ID_VIEW_TOOLBAR << "Muestra u oculta la barra de herramientas";
    QTest::newRow("about") << "Ay&uda" << ID_APP_ABOUT
                           << "Muestra información del programa, número de versión y copyright";
}

void MainFrameTest::highlightedMenuItemShowsItsPrompt()
{
    QFETCH(QString, menu);
    QFETCH(int, command);
    QFETCH(QString, prompt);
    // A picture may still be computing (its progress in the pane) when a
    // sanitized build runs on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(m_frame->MessageText(), QStringLiteral("Preparado"), 10000);
    QMenu* popup = Popup(menu);
    // Making the menu's action active in the menu bar opens the popup, as a click would.
    m_frame->menuBar()->setActiveAction(popup->menuAction());
    QTRY_VERIFY(popup->isVisible());
    // Highlighting an item shows its status tip in the message pane, and hiding the popup brings
    // back "Preparado".
    popup->setActiveAction(m_frame->Action(command));
    QTRY_COMPARE(m_frame->MessageText(), prompt);
    popup->hide();
    QTRY_COMPARE(m_frame->MessageText(), QStringLiteral("Preparado"));
}

void MainFrameTest::toolbarHasTenPlacesWithTooltips()
{
    const QList<QAction*> places = m_frame->ToolBar()->actions();
    // A 0 marks a separator. The tooltip list uses an empty text at the same places, which is
    // never compared.
    const int layout[] = {ID_FILE_NEW, ID_FILE_OPEN,  ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                          0,           ID_FILE_PRINT, ID_APP_ABOUT};
    const char* tooltips[] = {"Nuevo",  "Abrir", "Guardar", "",         "Cortar",
                              "Copiar", "Pegar", "",        "Imprimir", "Acerca de"};
    QCOMPARE(places.size(), 10);
    for (int i = 0; i < 10; ++i) {
        if (layout[i] == 0) {
            QVERIFY(places[i]->isSeparator());
            continue;
        }
        // Each button shares the very QAction of its menu command, so enabling and state follow
        // the menu.
        QCOMPARE(places[i], m_frame->Action(layout[i]));
        QCOMPARE(places[i]->toolTip(), QString::fromUtf8(tooltips[i]));
        QVERIFY(!places[i]->icon().isNull());
    }
    QCOMPARE(m_frame->ToolBar()->isEnabled(), true);
    // The toolbar as a whole stays enabled while single buttons such as Cut are disabled.
    QVERIFY(!m_frame->Action(ID_EDIT_CUT)->isEnabled());
}

void MainFrameTest::toolbarButtonPromptUntilThePointerLeaves()
{
    auto* button = qobject_cast<QToolButton*>(m_frame->ToolBar()->widgetForAction(m_frame->Action(ID_FILE_PRINT)));
    QVERIFY(button != nullptr);
    QTest::mouseMove(button);
    // Hovering a toolbar button shows its command's prompt. Moving onto the view restores the idle
    // text.
    QTRY_COMPARE(m_frame->MessageText(), QStringLiteral("Imprime el documento activo"));
    QTest::mouseMove(m_frame->View());
    QTRY_COMPARE(m_frame->MessageText(), QStringLiteral("Preparado"));
}

void MainFrameTest::barTogglesHideAndShowWithCheckMarks_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("toolbar") << ID_VIEW_TOOLBAR;
    QTest::newRow("status bar") << ID_VIEW_STATUS_BAR;
}

void MainFrameTest::barTogglesHideAndShowWithCheckMarks()
{
    QFETCH(int, command);
    QWidget* bar = command == ID_VIEW_TOOLBAR ? static_cast<QWidget*>(m_frame->ToolBar()) : m_frame->statusBar();
    QAction* toggle = m_frame->Action(command);
    // The view's height is taken with both bars showing, so the check can see it grow and come
    // back.
    const int viewHeight = m_frame->View()->height();
    QVERIFY(toggle->isChecked());
    QVERIFY(bar->isVisible());
    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(bar->isHidden());
    // Hiding a bar gives its room to the view, and showing it again must give exactly the first
    // height back.
    QTRY_VERIFY(m_frame->View()->height() > viewHeight);
    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(bar->isVisible());
    QTRY_COMPARE(m_frame->View()->height(), viewHeight);
}

void MainFrameTest::toolbarHiddenOtherwiseClearsItsCheckMark()
{
    // The toolbar is hidden directly, not through the item, and the check mark must still follow
    // it.
    m_frame->ToolBar()->hide();
    QVERIFY(!m_frame->Action(ID_VIEW_TOOLBAR)->isChecked());
    m_frame->ToolBar()->show();
    QVERIFY(m_frame->Action(ID_VIEW_TOOLBAR)->isChecked());
}

void MainFrameTest::lockPanesShowOnlyWhileTheirKeyIsOn_data()
{
    QTest::addColumn<bool>("caps");
    QTest::addColumn<bool>("num");
    QTest::addColumn<bool>("scroll");
    QTest::newRow("all off") << false << false << false;
    QTest::newRow("caps only") << true << false << false;
    QTest::newRow("num and scroll") << false << true << true;
}

void MainFrameTest::lockPanesShowOnlyWhileTheirKeyIsOn()
{
    QFETCH(bool, caps);
    QFETCH(bool, num);
    QFETCH(bool, scroll);
    m_frame->SetLockKeyReader([=] { return LockKeys{caps, num, scroll}; });
    // The panes are read right after the reader is replaced, with no wait, and each shows its text
    // only while its key is on.
    QCOMPARE(m_frame->IndicatorText(ID_INDICATOR_CAPS), caps ? QStringLiteral("MAY") : QString());
    QCOMPARE(m_frame->IndicatorText(ID_INDICATOR_NUM), num ? QStringLiteral("NUM") : QString());
    QCOMPARE(m_frame->IndicatorText(ID_INDICATOR_SCRL), scroll ? QStringLiteral("DESP") : QString());
}

// A command-line print request prints from a frame that is never shown; the
// picture is sized by the view's client area, so that must be laid out, menu
// bar included, to the size of the default grid.
void MainFrameTest::hiddenFrameHasItsViewLaidOut()
{
    // This app has its own profile file, so it shares nothing with m_app's profile and is
    // destroyed at the end of this test.
    CVexmiraApp app([](CVexmiraApp& a, CVexmiraDoc& doc) { return new CMainFrame(a, doc); },
                    CProfileStore(m_dir.filePath(QStringLiteral("oculto.ini"))));
    app.OnFileNew();
    auto* frame = qobject_cast<CMainFrame*>(app.GetMainWnd());
    QVERIFY(frame != nullptr);
    // The frame is never shown, yet its view must already be 640x480, the default grid.
    QVERIFY(!frame->isVisible());
    const QSize client = frame->View()->ClientSize();
    QCOMPARE(client, QSize(640, 480));
}

void MainFrameTest::f10OpensTheArchivoMenu()
{
    QMenu* archivo = Popup(QStringLiteral("&Archivo"));
    QVERIFY(archivo != nullptr);
    QVERIFY(!archivo->isVisible());
    // F10 both opens the Archivo menu and makes it the menu bar's active action.
    QTest::keyClick(m_frame, Qt::Key_F10);
    QTRY_VERIFY(archivo->isVisible());
    QCOMPARE(m_frame->menuBar()->activeAction(), archivo->menuAction());
    archivo->close();
    QTRY_VERIFY(!archivo->isVisible());
}

void MainFrameTest::recentFileItemsStayShort_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("nameLength");
    QTest::newRow("long name in the current folder") << "CURRENT" << 60;
    QTest::newRow("long name elsewhere") << "/var/tmp" << 60;
    QTest::newRow("ten thousand characters") << "/var/tmp" << 10000;
}

void MainFrameTest::recentFileItemsStayShort()
{
    QFETCH(QString, folder);
    QFETCH(int, nameLength);
    // "CURRENT" marks the row that uses the working folder, which is only known when the test
    // runs.
    if (folder == QLatin1String("CURRENT"))
        folder = QDir::currentPath();
    // The file name is exactly nameLength characters: for 60, that is 56 letters plus ".txt".
    const QString path = folder + QLatin1Char('/') + QString(nameLength - 4, QLatin1Char('n')) + QStringLiteral(".txt");
    m_app->AddToRecentFileList(path);
    const QString text = m_frame->RecentFileAction(0)->text();
    // The item keeps its "&1 " prefix and at most 30 characters of name, cut with "..." but still
    // ending in ".txt".
    QVERIFY2(text.startsWith(QStringLiteral("&1 ")) && text.size() <= 3 + 30, qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(".txt")) && text.contains(QStringLiteral("...")), qPrintable(text));
    QMenu* archivo = Popup(QStringLiteral("&Archivo"));
    // Even a 10000-character name must leave the menu under half the screen's width.
    QVERIFY(archivo->sizeHint().width() < m_frame->screen()->availableGeometry().width() / 2);
}

// "Ver" > "Coloreado" holds its items; a colouring is one step of the history
// and its radio item follows Deshacer.
void MainFrameTest::colouringItemsChooseAndFollowTheHistory()
{
    QMenu* viewMenu = Popup(QStringLiteral("&Ver"));
    QVERIFY(viewMenu != nullptr);
    QMenu* colouring = nullptr;
    // The submenu is found by its text in the Ver menu. Separators show as "-" in the list below.
    for (QAction* action : viewMenu->actions()) {
        if (action->text() == QStringLiteral("C&oloreado"))
            colouring = action->menu();
    }
    QVERIFY(colouring != nullptr);
    QStringList shown;
    for (QAction* action : colouring->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(shown, (QStringList{"Por &bandas", "&Suave", "&Distancia al conjunto", "-", "Cargar &paleta...",
                                 "Paleta de c&olores base"}));
    QList<QAction*> items = colouring->actions();
    // Banded colouring is the default, so its radio item starts checked.
    QVERIFY(items[0]->isChecked());
    CVexmiraView* view = m_frame->View();
    items[1]->trigger();
    QCOMPARE(view->View().state.m_colouring, vexmira::ColouringKind::Smooth);
    QVERIFY(items[1]->isChecked() && !items[0]->isChecked());
    items[2]->trigger();
    QCOMPARE(view->View().state.m_colouring, vexmira::ColouringKind::Distance);
    // Undo takes the colouring back one step, and the radio item follows the state rather than the
    // last click.
    view->Undo();
    QCOMPARE(view->View().state.m_colouring, vexmira::ColouringKind::Smooth);
    QVERIFY(items[1]->isChecked() && !items[2]->isChecked());
}

void MainFrameTest::paletteItemsLoadAFileAndGoBackToTheBase_data()
{
    QTest::addColumn<QByteArray>("good");
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("reason");
    QByteArray map;
    for (int k = 0; k < 256; ++k)
        map += QByteArray::number(k) + " " + QByteArray::number(255 - k) + " 7\n";
    QTest::newRow(".map") << map << QByteArray("0 0 0\n0 300 0\n")
                          << QString::fromUtf8("línea 2: se esperaban tres números enteros de 0 a 255 (R G B)");
    QTest::newRow(".ggr") << QByteArray("GIMP Gradient\nName: rojo a azul\n1\n0 0.5 1 1 0 0 1 0 0 1 1 0 0\n")
                          << QByteArray("GIMP Gradient\n1\n0 0.5 1 1 0 0 1 0 0 1 1 9 0\n")
                          << QString::fromUtf8("línea 3: el tipo de mezcla debe ir de 0 a 5");
}

// "Cargar paleta..." with a good file recolours the picture as one step that
// Copiar carries; a bad file gives one message in Spanish and changes
// nothing; "Paleta de colores base" is one step back to the base palette.
void MainFrameTest::paletteItemsLoadAFileAndGoBackToTheBase()
{
    QFETCH(QByteArray, good);
    QFETCH(QByteArray, bad);
    QFETCH(QString, reason);
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Returns the path only when every byte was written, and an empty string otherwise, which
        // the check below catches.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    };
    const QString goodPath = write(QStringLiteral("buena.pal"), good);
    const QString badPath = write(QStringLiteral("mala.pal"), bad);
    QVERIFY(!goodPath.isEmpty() && !badPath.isEmpty());
    CVexmiraView* view = m_frame->View();
    QString chosen;
    // The chooser stub returns whatever chosen holds at the time. An empty string stands for
    // Cancel in the file dialog.
    view->SetPaletteChooser([&chosen](QWidget*) { return chosen; });
    QStringList messages;
    const MessageSink previous = SetMessageSink([&messages](QWidget*, const QString& text) { messages << text; });
    // The scope guard puts the previous message sink back even when a failed check leaves the test
    // early.
    const auto restore = qScopeGuard([&previous] { SetMessageSink(previous); });
    // Waiting first makes the base pixels those of a finished picture.
    view->WaitForPicture();
    const vexmira::FractalState base = view->State();
    const std::vector<std::uint32_t> basePixels = view->Picture().Grid().pixels;
    QVERIFY(!view->CanUndo());

    chosen = goodPath;
    m_frame->Action(ID_VIEW_LOAD_PALETTE)->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    std::vector<vexmira::Rgb> expected;
    // The same bytes are read with the same colour count, giving the palette the view must now
    // hold.
    QVERIFY(vexmira::ReadPalette(std::string_view(good.constData(), good.size()), base.m_nColors, expected) ==
            vexmira::PaletteProblem{});
    QVERIFY(std::equal(expected.begin(), expected.end(), view->State().m_palette.begin()));
    QCOMPARE(view->State().m_bPaletteFile, 1);
    view->WaitForPicture();
    QVERIFY(view->Picture().Grid().pixels != basePixels);
    view->Copy();
    const QString copied = QGuiApplication::clipboard()->text();
    // Only the first 200 characters are printed on failure, to keep the message short.
    QVERIFY2(copied.contains(QStringLiteral("--palette-colors ") +
                             QString::fromStdString(vexmira::PaletteListText(view->State()))),
             qPrintable(copied.left(200)));
    const vexmira::FractalState loaded = view->State();
    const std::vector<std::uint32_t> loadedPixels = view->Picture().Grid().pixels;

    // Cancel in the file dialog, then a bad file: nothing changes.
    chosen.clear();
    // Cancel adds no message and no step.
    m_frame->Action(ID_VIEW_LOAD_PALETTE)->trigger();
    chosen = badPath;
    m_frame->Action(ID_VIEW_LOAD_PALETTE)->trigger();
    // The bad file gives exactly one message, naming the path with native separators and the
    // reader's reason.
    QCOMPARE(
        messages,
        QStringList{
            QString::fromUtf8("No se puede usar la paleta %1: %2").arg(QDir::toNativeSeparators(badPath), reason)});
    QVERIFY(view->State().m_palette == loaded.m_palette);
    QCOMPARE(view->State().m_bPaletteFile, 1);
    view->WaitForPicture();
    QVERIFY(view->Picture().Grid().pixels == loadedPixels);

    // The base palette is itself one step, and it brings back the first picture's pixels exactly.
    m_frame->Action(ID_VIEW_BASE_PALETTE)->trigger();
    QVERIFY(view->State().m_palette == base.m_palette);
    QCOMPARE(view->State().m_bPaletteFile, 0);
    view->WaitForPicture();
    QVERIFY(view->Picture().Grid().pixels == basePixels);
    // One step each: Deshacer goes back to the file's palette, then to the
    // start, where the history ends.
    view->Undo();
    QVERIFY(view->State().m_palette == loaded.m_palette);
    QVERIFY(view->CanUndo());
    view->Undo();
    QVERIFY(view->State().m_palette == base.m_palette);
    QVERIFY(!view->CanUndo());
    // Over the whole test only the bad file gave a message.
    QCOMPARE(messages.size(), 1);
}

// QTEST_MAIN creates a full application, which the frame and its widgets need.
QTEST_MAIN(MainFrameTest)
#include "tst_main_frame.moc"

void MainFrameTest::messagePaneShowsTheProgressThenPreparado()
{
    CVexmiraView* view = m_frame->View();
    view->WaitForPicture();
    // The wait budget is shared by all views. At 0 the paint below does not wait for the picture,
    // so the computation stays in the background.
    CVexmiraView::SetWaitBudget(std::chrono::milliseconds(0));
    // A new constant and iteration limit make the kept picture no longer match, so the paint
    // starts a fresh computation.
    view->State().m_cx = 0.0f;
    view->State().m_cy = 0.0f;
    view->State().m_nMaxIter = 400;
    view->grab();
    // The budget is set back before any check can leave the test early, so later tests get their
    // usual wait.
    CVexmiraView::SetWaitBudget(std::chrono::milliseconds(100));
    QVERIFY(view->IsComputing());
    QVERIFY2(m_frame->MessageText().startsWith(QStringLiteral("Calculando la imagen: ")),
             qPrintable(m_frame->MessageText()));
    // The test waits up to two minutes for the computation, then expects the idle text.
    QTRY_VERIFY_WITH_TIMEOUT(!view->IsComputing(), 120000);
    QCOMPARE(m_frame->MessageText(), QStringLiteral("Preparado"));
}
