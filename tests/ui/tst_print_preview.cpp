/*
 * Drives the print preview that CPrintHelper::OnFilePrintPreview puts into a main window. The
 * preview takes the central widget's place and hides the menu bar, the toolbar and the print
 * shortcut, and closing it brings each of them back. Frame builds one such window per test and
 * finds the preview and its buttons by their exact texts, mnemonic ampersands included. The tests
 * cover closing by button and by Esc, the one/two page switch and its stored count, and paging and
 * zoom limits on a one-page picture. They also cover the print button handing on to the print
 * dialog, and the failure message when the helper is given a plain view instead of a main window.
 */
#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/print_helper.h"
#include "ui/print_preview.h"
#include "ui/vexmira_view.h"

namespace {

// A main window like the program's: menu bar, a shown and a hidden toolbar,
// status bar, and the view in the middle.
struct Frame {
    // previewPages goes to the helper before anything is shown, so a test can open the preview
    // with a stored page count; with the default 0 the preview opens in one-page mode and offers
    // "&Dos páginas".
    explicit Frame(unsigned previewPages = 0)
    {
        print = new QAction(QStringLiteral("&Imprimir..."), &window);
        print->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
        window.menuBar()->addMenu(QStringLiteral("&Archivo"))->addAction(print);
        toolBar = window.addToolBar(QStringLiteral("main"));
        toolBar->addAction(print);
        // A toolbar that was hidden before the preview must still be hidden after it closes, so
        // restoring may bring back only what was visible.
        hiddenToolBar = window.addToolBar(QStringLiteral("hidden"));
        hiddenToolBar->hide();
        // statusBar() creates the bar on its first call; the preview writes its page message there
        // and leaves the bar visible.
        window.statusBar();
        helper.SetPreviewPages(previewPages);
        // setCentralWidget gives the window ownership of the view; the preview later swaps itself
        // in and puts the view back when it closes.
        window.setCentralWidget(view);
        window.resize(800, 600);
        // Showing and activating the window matter for the tests that send keys to
        // QApplication::focusWidget().
        window.show();
        window.activateWindow();
    }

    // Null whenever the central widget is not a preview, as before opening or after closing.
    CPrintPreview* Preview() const { return qobject_cast<CPrintPreview*>(window.centralWidget()); }

    // Compares the full text, ampersand included, and returns the first match or nullptr; callers
    // that click the result straight away rely on the button existing.
    QAbstractButton* Button(const QString& text) const
    {
        for (QAbstractButton* button : Preview()->findChildren<QAbstractButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Texts come in the order findChildren returns them, so the comparison in
    // showsInPlaceOfTheViewAndRestores also pins the order of the buttons.
    QStringList ButtonTexts() const
    {
        QStringList texts;
        for (QAbstractButton* button : Preview()->findChildren<QAbstractButton*>())
            texts.append(button->text());
        return texts;
    }

    // Declared before view and helper, so it exists when helper is built from &window, and it is
    // destroyed after helper.
    QMainWindow window;
    // Plain new, because the window takes ownership once the view becomes its central widget.
    CVexmiraView* view = new CVexmiraView;
    CPrintHelper helper{&window, view->PagePainter()};
    QAction* print = nullptr;
    QToolBar* toolBar = nullptr;
    QToolBar* hiddenToolBar = nullptr;
};

}  // namespace

class PrintPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsInPlaceOfTheViewAndRestores_data();
    void showsInPlaceOfTheViewAndRestores();
    void switchesBetweenOneAndTwoPages();
    void opensWithTheStoredPageCount();
    void pagingFindsNoFurtherPage();
    void zoomsInAndOutWithinLimits();
    void printButtonClosesAndPrints();
    void failsWithoutAFrame();
};

void PrintPreviewTest::initTestCase()
{
    // Test mode points QStandardPaths at separate test locations, so anything the program stores
    // there does not touch the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void PrintPreviewTest::showsInPlaceOfTheViewAndRestores_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("\"&Cerrar\"") << false;
    QTest::newRow("Esc") << true;
}

void PrintPreviewTest::showsInPlaceOfTheViewAndRestores()
{
    QFETCH(bool, byKey);
    Frame f;
    // The key clicks below go to QApplication::focusWidget(), which is only set once the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    const QSize viewSize = f.view->size();
    f.helper.OnFilePrintPreview();

    CPrintPreview* preview = f.Preview();
    QVERIFY(preview);
    QVERIFY(f.view->isHidden());
    // The view is hidden, not resized, while the preview covers it.
    QCOMPARE(f.view->size(), viewSize);
    QVERIFY(f.window.menuBar()->isHidden());
    QVERIFY(f.toolBar->isHidden());
    QVERIFY(!f.window.statusBar()->isHidden());
    QCOMPARE(f.window.statusBar()->currentMessage(), QStringLiteral("Página 1"));
    QVERIFY(f.print->shortcut().isEmpty());
    QSignalSpy printed(f.print, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(printed.count(), 0);
    QCOMPARE(f.ButtonTexts(),
             (QStringList{QStringLiteral("&Imprimir..."), QStringLiteral("&Siguiente"), QStringLiteral("&Anterior"),
                          QStringLiteral("&Dos páginas"), QStringLiteral("Ac&ercar"), QStringLiteral("A&lejar"),
                          QStringLiteral("&Cerrar")}));
    // The view draws a single page, so the preview has no page 2 to reach.
    QCOMPARE(preview->PageCount(), 1);
    QCOMPARE(preview->CurrentPage(), 1);

    // closed must be emitted exactly once, whichever way the preview is closed.
    QSignalSpy closed(preview, &CPrintPreview::closed);
    if (byKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        f.Button(QStringLiteral("&Cerrar"))->click();
    QCOMPARE(closed.count(), 1);

    QCOMPARE(f.window.centralWidget(), f.view);
    QVERIFY(!f.view->isHidden());
    QVERIFY(!f.window.menuBar()->isHidden());
    QVERIFY(!f.toolBar->isHidden());
    QVERIFY(f.hiddenToolBar->isHidden());
    QCOMPARE(f.print->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    QTest::keyClick(&f.window, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(printed.count(), 1);
}

void PrintPreviewTest::switchesBetweenOneAndTwoPages()
{
    Frame f;
    QSignalSpy chosen(&f.helper, &CPrintHelper::previewPagesChanged);
    f.helper.OnFilePrintPreview();
    CPrintPreview* preview = f.Preview();
    QVERIFY(preview);

    f.Button(QStringLiteral("&Dos páginas"))->click();
    QCOMPARE(preview->PagesShown(), 2u);
    // The picture and an empty second page.
    QCOMPARE(preview->PageCount(), 2);
    QCOMPARE(preview->PreviewWidget()->viewMode(), QPrintPreviewWidget::AllPagesView);
    QVERIFY(f.Button(QStringLiteral("&Una página")));
    QCOMPARE(f.helper.PreviewPages(), 2u);
    // One emission carrying the new count 2; takeFirst empties the spy, so the count of 1 after
    // switching back is a second emission, carrying 1.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).toUInt(), 2u);

    f.Button(QStringLiteral("&Una página"))->click();
    QCOMPARE(preview->PagesShown(), 1u);
    QCOMPARE(preview->PageCount(), 1);
    QCOMPARE(f.helper.PreviewPages(), 1u);
    QCOMPARE(chosen.count(), 1);
    preview->Close();
}

void PrintPreviewTest::opensWithTheStoredPageCount()
{
    // Frame(2) stores two pages before opening, so the preview starts in two-page mode and offers
    // "&Una página".
    Frame f(2);
    f.helper.OnFilePrintPreview();
    QVERIFY(f.Preview());
    QCOMPARE(f.Preview()->PagesShown(), 2u);
    QVERIFY(f.Button(QStringLiteral("&Una página")));
    f.Preview()->Close();
}

void PrintPreviewTest::pagingFindsNoFurtherPage()
{
    Frame f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.helper.OnFilePrintPreview();
    CPrintPreview* preview = f.Preview();
    // On page 1 of a one-page picture Anterior starts disabled, and Siguiente, PageDown and PageUp
    // all leave the page at 1 with the preview still open.
    QVERIFY(!f.Button(QStringLiteral("&Anterior"))->isEnabled());
    f.Button(QStringLiteral("&Siguiente"))->click();
    QCOMPARE(preview->CurrentPage(), 1);
    QTest::keyClick(preview->PreviewWidget(), Qt::Key_PageDown);
    QCOMPARE(preview->CurrentPage(), 1);
    QTest::keyClick(preview->PreviewWidget(), Qt::Key_PageUp);
    QCOMPARE(preview->CurrentPage(), 1);
    QVERIFY(f.Preview());
    preview->Close();
}

void PrintPreviewTest::zoomsInAndOutWithinLimits()
{
    Frame f;
    f.helper.OnFilePrintPreview();
    CPrintPreview* preview = f.Preview();
    QAbstractButton* zoomIn = f.Button(QStringLiteral("Ac&ercar"));
    QAbstractButton* zoomOut = f.Button(QStringLiteral("A&lejar"));
    QVERIFY(zoomIn->isEnabled());
    // The preview opens at its smallest zoom, so only zooming in is possible.
    QVERIFY(!zoomOut->isEnabled());
    const qreal whole = preview->PreviewWidget()->zoomFactor();

    zoomIn->click();
    QVERIFY(preview->PreviewWidget()->zoomFactor() > whole);
    // Two steps in reach the upper limit, which disables Acercar and enables Alejar.
    zoomIn->click();
    QVERIFY(!zoomIn->isEnabled());
    QVERIFY(zoomOut->isEnabled());

    zoomOut->click();
    zoomOut->click();
    QVERIFY(!zoomOut->isEnabled());
    // Two steps out return exactly to the opening factor, where Alejar is disabled again.
    QCOMPARE(preview->PreviewWidget()->zoomFactor(), whole);
    preview->Close();
}

// "&Imprimir..." in the preview closes it and goes on to the print dialog.
void PrintPreviewTest::printButtonClosesAndPrints()
{
    Frame f;
    f.helper.OnFilePrintPreview();
    QVERIFY(f.Preview());
    // The driver must be set up before the click, because the print dialog runs modally; the
    // driver rejects the dialog as soon as it is shown.
    ModalDialogDriver<QPrintDialog> driver([](QPrintDialog& dialog) { dialog.reject(); });
    f.Button(QStringLiteral("&Imprimir..."))->click();
    // The preview has already given the view back.
    QCOMPARE(f.window.centralWidget(), f.view);
    // QTRY_COMPARE polls, so the dialog may open after the click has returned.
    QTRY_COMPARE(driver.Shown(), 1);
}

void PrintPreviewTest::failsWithoutAFrame()
{
    // Collects the messages the program reports instead of showing them.
    MessageCatcher messages;
    CVexmiraView view;
    // The helper gets a bare view as its window, not a main window whose central widget could be
    // swapped.
    CPrintHelper helper(&view, view.PagePainter());
    helper.OnFilePrintPreview();
    // The single failure message is the only effect expected.
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Falló el comando.")});
}

QTEST_MAIN(PrintPreviewTest)
#include "tst_print_preview.moc"
