/*
 * Tests CVexmiraView's Copy and Paste through the system clipboard. Copy is checked two ways: its
 * image must equal an independent engine render of the view's state, and its one-line text, parsed
 * by the same option parser the renderer uses, must render the same grid. Paste is checked in
 * several ways: a valid text replaces the view as one undoable step, a refused text shows exactly
 * one message and changes nothing, ignored options produce a status note, and the text decides
 * between deep and single precision and the iteration limit. The wait budget is static and shared
 * by every view, so a test that lowers it must restore it.
 */
#include <chrono>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "cli/render_options.h"
#include "engine/core/view_moves.h"
#include "engine/deep/deep_renderer.h"
#include "engine/explorer/explorer_view.h"
#include "engine/render/grid_renderer.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/vexmira_view.h"
#include "ui/view_clipboard.h"

namespace {

// The grid of state as the engine computes it on its own.
vexmira::GridImage EngineGrid(const vexmira::FractalState& state)
{
    // Reference picture computed by a fresh GridRenderer, separate from any view, so comparisons
    // check the view against the engine rather than against itself.
    vexmira::GridRenderer renderer;
    vexmira::GridImage grid;
    renderer.Render(state, grid);
    return grid;
}

// The state that vexmira-render reads from text.
vexmira::FractalState RendererState(const QString& text)
{
    std::vector<std::string> args = vexmira::ViewTextArguments(text.toStdString());
    // An output of "-" and png format are appended so the list is a complete render command for
    // the parser, as a user would pass it after the copied text.
    args.insert(args.end(), {"-o", "-", "--format", "png"});
    const vexmira::ParseResult parsed = vexmira::ParseRenderOptions(args);
    // A parse error is only logged; the state returned is whatever the parser left, so a bad text
    // fails the later pixel comparison instead of stopping here.
    if (!parsed.error.empty())
        qWarning("%s", parsed.error.c_str());
    return parsed.options.state;
}

void PutText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

// A view different from the default one everywhere that decides a picture.
vexmira::FractalState OtherView()
{
    // Its 800x600 grid is one of the sizes the paste dialog accepts; the refusal row for odd grids
    // rewrites exactly the "--grid 800x600" that ViewOptionsText writes for this state.
    vexmira::FractalState state;
    state.m_cx = -0.8f;
    state.m_cy = 0.156f;
    state.m_xMin = -0.5f;
    state.m_xMax = 0.25f;
    state.m_yMin = 0.1f;
    state.m_yMax = 0.6f;
    state.m_nWidth = 800;
    state.m_nHeight = 600;
    return state;
}

}  // namespace

class ViewClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void copyGivesThePictureAndTheTextThatRendersIt_data();
    void copyGivesThePictureAndTheTextThatRendersIt();
    void copyDuringAComputationTakesTheNewView();
    void pasteAppliesAViewOrRefuses_data();
    void pasteAppliesAViewOrRefuses();
    void pasteWithCAloneKeepsTheWindow();
    void pasteNotesTheOptionsLeftOut();
    void pasteChoosesArithmeticAndLimit_data();
    void pasteChoosesArithmeticAndLimit();
    void deepViewKeepsEveryDigitThroughPasteAndCopy();
};

void ViewClipboardTest::initTestCase()
{
    // Test mode redirects QStandardPaths to test locations, so anything the view stores there
    // stays out of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    // Each change waits for its picture, a minute at most even under the
    // sanitizers; a picture left to the background after that fails the
    // comparison that follows instead of hanging the test.
    CVexmiraView::SetWaitBudget(std::chrono::seconds(60));
}

void ViewClipboardTest::copyGivesThePictureAndTheTextThatRendersIt_data()
{
    QTest::addColumn<int>("zooms");
    QTest::addColumn<bool>("other");
    QTest::newRow("default view") << 0 << false;
    QTest::newRow("three zooms: digits beyond the default's") << 3 << false;
    QTest::newRow("other C, window and grid") << 0 << true;
}

void ViewClipboardTest::copyGivesThePictureAndTheTextThatRendersIt()
{
    QFETCH(int, zooms);
    QFETCH(bool, other);
    CVexmiraView view;
    if (other)
        view.State() = OtherView();
    for (int n = 0; n < zooms; ++n)
        vexmira::ZoomWindow(view.State(), {0.1013, -0.3217}, true);
    // The client size does not decide the copied picture: the image size comes from the state's
    // grid, so the 800x600 row still gives 801x601 pixels in a 640x480 window.
    SetClientSize(view, QSize(640, 480));
    view.WaitForPicture();
    view.Copy();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY(data->hasImage());
    QVERIFY(data->hasText());
    const vexmira::GridImage grid = EngineGrid(view.State());
    // The picture has one more point than grid cells on each side, for example 640x480 gives
    // 641x481.
    QCOMPARE(GridPictureImage(grid).size(), QSize(view.State().m_nWidth + 1, view.State().m_nHeight + 1));
    // Converted to RGB32 so the comparison is of pixels in one format, whatever format the
    // clipboard returns.
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image, GridPictureImage(grid));
    // Grid row 0 is the bottom row of the image, with the palette strip.
    QCOMPARE(image.pixel(0, image.height() - 1) & 0xFFFFFF,
             QColor(grid.At(0, 0) & 0xFF, (grid.At(0, 0) >> 8) & 0xFF, grid.At(0, 0) >> 16).rgb() & 0xFFFFFF);

    const QString text = data->text();
    QVERIFY2(!text.contains(QLatin1Char('\n')), qPrintable(text));
    // Round trip: the copied text, read as the renderer reads it, must reproduce the view's grid
    // pixel for pixel.
    const vexmira::GridImage fromText = EngineGrid(RendererState(text));
    QCOMPARE(fromText.columns, grid.columns);
    QVERIFY(fromText.pixels == grid.pixels);
}

// Copiar while a newer picture computes waits for it and copies it with its
// own view: what will be shown, never the picture it replaces.
void ViewClipboardTest::copyDuringAComputationTakesTheNewView()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.WaitForPicture();
    // With a zero budget the grab below starts the new picture without waiting for it, so a
    // computation is still running when Copy is called.
    CVexmiraView::SetWaitBudget(std::chrono::milliseconds(0));
    view.State().m_cx = 0.0f;
    view.State().m_cy = 0.0f;
    view.State().m_nMaxIter = 400;
    view.grab();
    // The 60-second budget is restored before Copy so that Copy waits for the running picture and
    // the following tests are not affected.
    CVexmiraView::SetWaitBudget(std::chrono::seconds(60));
    QVERIFY(view.IsComputing());
    view.Copy();
    // Copy returned only after the computation finished, and both text and image belong to the
    // changed state.
    QVERIFY(!view.IsComputing());
    const vexmira::FractalState next = view.State();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), ViewOptionsText(next));
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32),
             GridPictureImage(EngineGrid(next)));
}

void ViewClipboardTest::pasteAppliesAViewOrRefuses_data()
{
    // Rows with an empty message must succeed and end exactly at OtherView; rows with a message
    // must be refused with that exact text.
    const QString other = ViewOptionsText(OtherView());
    const QString notAView = QStringLiteral("El portapapeles no contiene una vista de Vexmira.");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("a copied view") << other << QString();
    QTest::newRow("a copied view among spaces and line ends")
        << QStringLiteral("  \n") + other + QStringLiteral(" \r\n") << QString();
    // --to and --precision double sit among the ignored options too, and the result must still be
    // OtherView.
    QTest::newRow("options that do not describe a view are left out")
        << QStringLiteral(
               "-o x.png --threads 3 --frames 10 --to 0,1,0,1 --supersample 4 --precision double "
               "--stats --progress --format ppm ") +
               other
        << QString();
    QTest::newRow("a grid the dialog cannot show")
        << QString(other).replace(QStringLiteral("--grid 800x600"), QStringLiteral("--grid 1919x1079"))
        << QStringLiteral(
               "La vista del portapapeles tiene una cuadrícula de 1919x1079 puntos; el diálogo solo admite 640x480, "
               "800x600 y 1024x768.");
    QTest::newRow("words") << QStringLiteral("hola, mundo") << notAView;
    QTest::newRow("empty") << QString() << notAView;
    // Each refusal says what is missing or wrong, in one line.
    QTest::newRow("no window")
        << QStringLiteral("--c 0.1,0.2 --grid 640x480")
        << QString::fromUtf8(
               "Al texto del portapapeles le falta la ventana: --window, o --center y --width (con --c "
               "solo cambia C).");
    QTest::newRow("a bad number")
        << QStringLiteral("--window -1,1,-1,uno")
        << QString::fromUtf8("El valor «-1,1,-1,uno» de --window en el texto del portapapeles no es válido.");
    QTest::newRow("colours the dialog has not")
        << other + QStringLiteral(" --colors 300")
        << QString::fromUtf8("El valor «300» de --colors en el texto del portapapeles no es válido.");
    QTest::newRow("a missing value") << other + QStringLiteral(" --offset")
                                     << QString::fromUtf8("Al texto del portapapeles le falta el valor de --offset.");
    QTest::newRow("an unknown option")
        << other + QStringLiteral(" --sabor fresa")
        << QString::fromUtf8("El texto del portapapeles tiene una opción que Vexmira no conoce: --sabor.");
    QTest::newRow("help") << other + QStringLiteral(" --help")
                          << QString::fromUtf8("El texto del portapapeles pide la ayuda (--help), no una vista.");
    // OtherView's text already has --window, so adding --center and --width gives the window
    // twice.
    QTest::newRow("the window twice")
        << other + QStringLiteral(" --center 0,0 --width 1")
        << QString::fromUtf8("El texto del portapapeles da la ventana o la cuadrícula de dos maneras a la vez.");
}

void ViewClipboardTest::pasteAppliesAViewOrRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    // Kept so a refusal can be shown to leave the picture untouched.
    const vexmira::FractalState before = view.State();
    PutText(text);
    view.Paste();

    // A refusal gives exactly one message, records no undo step and leaves the state as it was.
    if (!message.isEmpty()) {
        QCOMPARE(messages.texts, QStringList{message});
        QVERIFY(!view.CanUndo());
        QVERIFY(SamePicture(view.State(), before));
        return;
    }
    QVERIFY(messages.texts.isEmpty());
    // The state matches as soon as Paste returns, before the picture is computed; the picture is
    // checked after waiting.
    QVERIFY(SamePicture(view.State(), OtherView()));
    view.WaitForPicture();
    QVERIFY(view.Picture().Grid().pixels == EngineGrid(OtherView()).pixels);
    // The paste is one undo step: a single Undo restores the earlier view and leaves nothing more
    // to undo.
    QVERIFY(view.CanUndo());
    view.Undo();
    QVERIFY(!view.CanUndo());
    QVERIFY(SamePicture(view.State(), before));
}

// The README's style, --c alone: C changes, the window and all else stay,
// as one step; in a deep view every digit of C is kept.
void ViewClipboardTest::pasteWithCAloneKeepsTheWindow()
{
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(160, 120));
    // The key press moves the window away from the default, so keeping the window after the paste
    // is visible.
    QTest::keyClick(&view, Qt::Key_Plus);
    const vexmira::FractalState zoomed = view.State();
    PutText(QStringLiteral("--c -0.8,0.4"));
    view.Paste();
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(view.State().m_cx, -0.8f);
    QCOMPARE(view.State().m_cy, 0.4f);
    QCOMPARE(view.State().m_xMin, zoomed.m_xMin);
    QCOMPARE(view.State().m_yMax, zoomed.m_yMax);
    QCOMPARE(view.State().m_nWidth, zoomed.m_nWidth);
    // One Undo restores the zoomed view, so the change to C was a single step.
    view.Undo();
    QVERIFY(SamePicture(view.State(), zoomed));

    // A width of 1e-20 is beyond what the float window can hold, so this paste switches the view
    // to deep mode.
    PutText(QStringLiteral("--grid 640x480 --center 0.1,0.6 --width 1e-20"));
    view.Paste();
    QVERIFY(view.View().IsDeep());
    const std::string window = view.View().deep->digits.xMin;
    // C has far more digits than a float keeps; the deep view must store both strings exactly as
    // typed and leave the window digits alone.
    PutText(QStringLiteral("--c -0.74364388703715875221967676815148,0.1318259042053"));
    view.Paste();
    QVERIFY(messages.texts.isEmpty());
    QVERIFY(view.View().IsDeep());
    QCOMPARE(view.View().deep->digits.cx, std::string("-0.74364388703715875221967676815148"));
    QCOMPARE(view.View().deep->digits.cy, std::string("0.1318259042053"));
    QCOMPARE(view.View().deep->digits.xMin, window);
}

// Options that describe no view are left out with a note for the status
// bar, naming them.
void ViewClipboardTest::pasteNotesTheOptionsLeftOut()
{
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(160, 120));
    // Counts statusMessage emissions; the note is the signal's first argument.
    QSignalSpy notes(&view, &CVexmiraView::statusMessage);
    PutText(ViewOptionsText(OtherView()) + QStringLiteral(" --supersample 4 --no-strip -o x.png"));
    view.Paste();
    QVERIFY(messages.texts.isEmpty());
    QVERIFY(SamePicture(view.State(), OtherView()));
    QCOMPARE(notes.count(), 1);
    // The note names each left-out option, here in the order the text gives them.
    QCOMPARE(notes.first().first().toString(),
             QString::fromUtf8("Pegado sin --supersample, --no-strip, -o, que no describen la vista."));
    PutText(ViewOptionsText(vexmira::FractalState()));
    view.Paste();
    // A copied view's own "--supersample 1" changes nothing: no note.
    QCOMPARE(notes.count(), 1);
}

// Pegar reads every digit first and falls back to single precision only
// when the deep mode refuses the text; the text's own precision is ignored,
// and a limit equal to the automatic one of the window stays automatic.
void ViewClipboardTest::pasteChoosesArithmeticAndLimit_data()
{
    const QString deepWindow = QStringLiteral("--window 0,3.6e-100,0,2.4e-100");
    // The limit AutoMaxIter gives for this window's digits. A --max-iter equal to it counts as
    // automatic, so the state keeps kExplorerDefaultMaxIter, while automatic + 1 is kept as given.
    const int automatic = vexmira::AutoMaxIter({"0", "3.6e-100", "0", "2.4e-100", "0.36", "0.1"});
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<float>("xMin");
    QTest::addColumn<int>("maxIter");
    // xMin above xMax is refused by the deep mode, so single precision is used and xMin stays 1.0.
    QTest::newRow("a reversed window, which only single precision takes")
        << QStringLiteral("--window 1,-1,-1,1") << false << 1.0f << 200;
    // Reading 640,480 as the grid and columns 160 to 480 as the dragged area, the x range
    // -1.8..1.8 shrinks to its middle half: xMin = -1.8 + 160/640 × 3.6 = -0.9, even though the
    // drag comes first in the text.
    QTest::newRow("a drag applied after the window")
        << QStringLiteral("--drag 640,480,160,120,480,360 --window -1.8,1.8,-1.2,1.2") << false << -0.9f << 200;
    QTest::newRow("the window's own limit stays automatic")
        << deepWindow + QStringLiteral(" --max-iter %1").arg(automatic) << true << 0.0f
        << vexmira::kExplorerDefaultMaxIter;
    QTest::newRow("another limit is kept")
        << deepWindow + QStringLiteral(" --max-iter %1").arg(automatic + 1) << true << 0.0f << automatic + 1;
    QTest::newRow("auto") << deepWindow + QStringLiteral(" --max-iter auto") << true << 0.0f
                          << vexmira::kExplorerDefaultMaxIter;
    // --precision single does not stop the deep mode; the tiny window decides.
    QTest::newRow("the text's own precision is ignored")
        << QStringLiteral("--precision single ") + deepWindow << true << 0.0f << vexmira::kExplorerDefaultMaxIter;
}

void ViewClipboardTest::pasteChoosesArithmeticAndLimit()
{
    QFETCH(QString, text);
    QFETCH(bool, deep);
    QFETCH(float, xMin);
    QFETCH(int, maxIter);
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    PutText(text);
    view.Paste();
    // On failure the collected messages are printed, one per line.
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    QCOMPARE(view.View().IsDeep(), deep);
    // In deep rows the float state still holds the window's start, 0.
    QCOMPARE(view.State().m_xMin, xMin);
    QCOMPARE(view.State().m_nMaxIter, maxIter);
    QVERIFY(view.CanUndo());
}

// A view a thousand digits deep: pasted, it is shown in the deep mode with
// the automatic limit and every digit; copied, its text gives the same
// picture through the renderer's parser and pastes back as the same view.
void ViewClipboardTest::deepViewKeepsEveryDigitThroughPasteAndCopy()
{
    const std::string digits =
        "0.1266419027877823990645911366403854033762133536867958128716554" + std::string(940, '3');
    const QString pasted = QStringLiteral("--grid 640x480 --c 0.36,0.1 --center %1,%2 --width 1e-1000")
                               .arg(QString::fromStdString(digits), QString::fromStdString("1.0" + digits.substr(2)));
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    PutText(pasted);
    view.Paste();
    QVERIFY(messages.texts.isEmpty());
    const vexmira::ExplorerView& shown = view.View();
    QVERIFY(shown.IsDeep());
    QCOMPARE(view.State().m_nMaxIter, vexmira::kExplorerDefaultMaxIter);
    // The state keeps the default limit, while the picture uses the automatic limit computed from
    // the deep digits.
    QCOMPARE(vexmira::PictureMaxIter(shown), vexmira::AutoMaxIter(shown.deep->digits));
    QVERIFY(shown.deep->digits.xMin.size() > 1000);
    // In deep mode the pointer is reported as a fraction of the window: (160, 360) in a 640x480
    // client is 160/640 = 25 % across and (480 − 360)/480 = 25 % up from the bottom.
    QCOMPARE(view.PointerText(QPointF(160, 360)),
             QStringLiteral("x = 25.0 %   y = 25.0 % de la ventana   ancho 1e-1000"));
    view.WaitForPicture();
    vexmira::GridRenderer engine;
    vexmira::GridImage expected;
    // Reference render from the deep plane, not from the float state.
    engine.Render(vexmira::PictureState(shown), *shown.deep, expected);
    QVERIFY(view.Picture().Grid().pixels == expected.pixels);

    view.Copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString text = data->text();
    // The copied text states deep precision and the limit actually used, so the renderer does not
    // need the view's defaults to repeat the picture.
    QVERIFY(text.contains(QStringLiteral("--precision deep")));
    QVERIFY(text.contains(QStringLiteral("--max-iter %1").arg(vexmira::PictureMaxIter(shown))));
    std::vector<std::string> args = vexmira::ViewTextArguments(text.toStdString());
    args.insert(args.end(), {"-o", "-", "--format", "png"});
    const vexmira::ParseResult parsed = vexmira::ParseRenderOptions(args);
    QVERIFY2(parsed.error.empty(), parsed.error.c_str());
    // Every digit survives copy and parse.
    QVERIFY(vexmira::SameDigits(parsed.options.plane.digits, shown.deep->digits));
    vexmira::GridImage fromText;
    engine.Render(parsed.options.state, parsed.options.plane, fromText);
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32),
             GridPictureImage(fromText));

    CVexmiraView again;
    SetClientSize(again, QSize(640, 480));
    // The clipboard still holds the copied text; its --max-iter equals the automatic limit, so the
    // pasted view keeps the default limit again.
    again.Paste();
    QVERIFY(again.View().IsDeep());
    QVERIFY(vexmira::SameDigits(again.View().deep->digits, shown.deep->digits));
    QCOMPARE(again.State().m_nMaxIter, vexmira::kExplorerDefaultMaxIter);
}

QTEST_MAIN(ViewClipboardTest)
#include "tst_view_clipboard.moc"
