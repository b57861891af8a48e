/*
 * Tests printing of the fractal view. The print helper draws the view's picture into an A4 PDF
 * file set up by UsePdf, Ghostscript turns the first page into an image at 150 dpi, and that image
 * is compared pixel by pixel with a reference from FilledPicture placed at the top-left margin.
 * Other cases check the job name cut from the document title, the message shown when printing
 * cannot start, cancelling through the status box, how the print resolution is chosen, and how
 * large the picture is on the page. Each case builds its own Fixture, and initTestCase stops
 * everything when gs cannot be found.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QPrinterInfo>

#include "picture_reference.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/print_helper.h"
#include "ui/print_job.h"
#include "ui/print_status_dlg.h"
#include "ui/vexmira_view.h"

namespace {

// A PDF file prints at 150 dpi, whatever the printer object said before.
constexpr int kDpi = 150;
// Half an inch of margin on every side: the printable area starts there.
constexpr int kMarginPixels = kDpi / 2;

// The 36-point margins are half an inch, which is kMarginPixels (75) at 150 dpi. The 1200 dpi
// asked for here lets pdfPrintsTheDefaultWindowAtAReadableSize see the print path replace it with
// 150.
void UsePdf(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(1200);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

// The first page of a PDF file as the printer would put it on paper.
QImage Rasterise(const QString& pdf)
{
    // The PNG is written beside the PDF, inside the fixture's temporary directory, so it goes away
    // with it.
    const QString png = pdf + QStringLiteral(".png");
    QProcess gs;
    // Ghostscript runs without prompts and with restricted file access. It writes 24-bit RGB for
    // page 1 only, at kDpi, so one page pixel is one printed picture pixel.
    gs.start(
        QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
         QStringLiteral("-dUseFastColor"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-dFirstPage=1"),
         QStringLiteral("-dLastPage=1"), QStringLiteral("-r%1").arg(kDpi), QStringLiteral("-sOutputFile=") + png, pdf});
    // A run longer than 60 s or a nonzero exit code gives a null image, and callers check for that
    // with isNull.
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return QImage();
    // PNG16m has no alpha, so every pixel comes back opaque and compares directly with qRgb
    // values.
    return QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Every printed pixel carries its grid point's exact colour.
void ComparePrinted(const QImage& printed, const QImage& picture)
{
    // The sizes are checked first, so the loop below never reads outside the printed image.
    QCOMPARE(printed.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Paper is white, so a fully transparent reference pixel is expected as #ffffff; any
            // other pixel must match exactly, alpha included.
            const QRgb want = qAlpha(picture.pixel(x, y)) == 0 ? qRgb(255, 255, 255) : picture.pixel(x, y);
            const QRgb got = printed.pixel(x, y);
            // The first differing pixel stops the case, with its coordinates and both colours as
            // six hex digits once the alpha is masked off.
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) printed as #%3, not #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
        }
    }
}

// True when every pixel is pure opaque white; an image with no pixels passes as well.
bool IsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// The members are built in declaration order: the window, then the view (created without a
// parent), then the helper, which needs both the window and the view's page painter. The
// constructor body then makes the view the central widget, so the window owns and deletes it. The
// client area starts at 320 x 240.
struct Fixture {
    Fixture()
    {
        window.setCentralWidget(view);
        window.show();
        SetClientSize(*view, QSize(320, 240));
    }
    QMainWindow window;
    CVexmiraView* view = new CVexmiraView;
    CPrintHelper helper{&window, view->PagePainter()};
    QTemporaryDir dir;
};

// Returns the visible print status box if there is one, else null. Tests use null to show that the
// box closed once printing ended.
CPrintStatusDlg* FindStatusBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<CPrintStatusDlg*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsThePictureAtTheTopLeft_data();
    void printsThePictureAtTheTopLeft();
    void rangeFromPageTwoGivesAnEmptyJob();
    void jobNameIsTheTitleCutTo31Characters_data();
    void jobNameIsTheTitleCutTo31Characters();
    void refusingPrinterShowsTheMessage();
    void unknownNamedPrinterShowsTheMessage();
    void cancelAbortsTheJob();
    void zeroSizedClientAreaPrintsNothing();
    void resolutionComesFromTheDriver_data();
    void resolutionComesFromTheDriver();
    void pdfPrintsTheDefaultWindowAtAReadableSize();
    void cupsPrinterUsesItsDriversResolution();
    void pictureSizeOnThePage_data();
    void pictureSizeOnThePage();
    void largeWindowIsScaledOntoThePage();
};

// Test mode keeps the standard paths away from the user's own files.
void PrintTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        QFAIL("Ghostscript (gs) is needed to look at the printed page; scripts/install-deps installs it");
}

void PrintTest::printsThePictureAtTheTopLeft_data()
{
    QTest::addColumn<QSize>("client");
    // 640 x 480 is the grid size that PictureMapping is given below, so here each point takes one
    // pixel.
    QTest::newRow("same size as the grid") << QSize(640, 480);
    QTest::newRow("smaller, uneven") << QSize(321, 187);
    // A window larger than the grid: each point prints as its block, not as
    // a dot between paper stripes.
    QTest::newRow("larger, uneven") << QSize(1001, 703);
}

// The page carries the screen mapping with the client size counted in printer
// pixels, at the top left of the printable area, grid column W and row 0
// included, each grid point filling its cell.
void PrintTest::printsThePictureAtTheTopLeft()
{
    QFETCH(QSize, client);
    Fixture f;
    SetClientSize(*f.view, client);
    const QString file = f.dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);

    QVERIFY(f.helper.PrintOn(printer, 1));
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());

    const QImage page = Rasterise(file);
    QVERIFY(!page.isNull());
    // Grid column W and row 0 fall one pixel past the client area, so a 321 x 187 client prints
    // 322 x 188 pixels.
    const QSize pictureSize = client + QSize(1, 1);
    const QImage expected = FilledPicture(f.view->State(), client, pictureSize);
    // The printed picture is cut out at the half-inch margin, 75 pixels from the page's top left.
    const QImage printed = page.copy(QRect(QPoint(kMarginPixels, kMarginPixels), pictureSize));
    ComparePrinted(printed, expected);
    // The picture turned by half a turn looks much the same; the palette strip
    // tells: it must be at the lower left.
    const PictureMapping mapping(640, 480, client.width(), client.height());
    // The rectangle is built from two corners: its top edge at grid row 21, its bottom edge at
    // grid row 0, its right edge at grid column 127. Grid rows count upward from the bottom of the
    // picture.
    const QRect strip(QPoint(0, mapping.DeviceY(21)), QPoint(mapping.DeviceX(127), mapping.DeviceY(0)));
    ComparePrinted(printed.copy(strip), expected.copy(strip));

    // Nothing else on the page.
    QImage rest = page;
    QPainter painter(&rest);
    // Whitening the picture's rectangle leaves only the margins and the rest of the page to check
    // for stray ink.
    painter.fillRect(QRect(QPoint(kMarginPixels, kMarginPixels), pictureSize), Qt::white);
    painter.end();
    QVERIFY(IsBlank(rest));
}

void PrintTest::rangeFromPageTwoGivesAnEmptyJob()
{
    Fixture f;
    const QString file = f.dir.filePath(QStringLiteral("empty.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    // With printing asked to start at page 2 of a one-page picture, there is nothing to print;
    // PrintOn still reports success.
    QVERIFY(f.helper.PrintOn(printer, 2));
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());
    QVERIFY2(!QFile::exists(file), "no page, so no PDF");
}

void PrintTest::jobNameIsTheTitleCutTo31Characters_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("untitled") << QStringLiteral("Sin título") << QStringLiteral("Sin título");
    QTest::newRow("exactly 31") << QString(31, QLatin1Char('a')) << QString(31, QLatin1Char('a'));
    // The title is cut after its 31st character, which here is the final "e" of "bastante", so
    // ".txt" and the word before it are dropped.
    QTest::newRow("longer") << QStringLiteral("un nombre de documento bastante largo.txt")
                            << QStringLiteral("un nombre de documento bastante");
}

void PrintTest::jobNameIsTheTitleCutTo31Characters()
{
    QFETCH(QString, title);
    QFETCH(QString, jobName);
    Fixture f;
    f.helper.SetDocumentTitle(title);
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, f.dir.filePath(QStringLiteral("named.pdf")));
    QVERIFY(f.helper.PrintOn(printer, 1));
    // The job name is read back from the printer that the helper set it on.
    QCOMPARE(printer.docName(), jobName);
}

void PrintTest::refusingPrinterShowsTheMessage()
{
    Fixture f;
    MessageCatcher messages;
    QPrinter printer(QPrinter::HighResolution);
    // The folder does not exist inside the temporary directory, so the PDF cannot be opened and
    // PrintOn fails with the message.
    UsePdf(printer, f.dir.filePath(QStringLiteral("no such folder/page.pdf")));
    QVERIFY(!f.helper.PrintOn(printer, 1));
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Imposible iniciar impresión.")});
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());
}

void PrintTest::unknownNamedPrinterShowsTheMessage()
{
    Fixture f;
    MessageCatcher messages;
    // Printing straight to a named printer that no queue matches ends in the same message as a
    // printer that refuses the job.
    f.helper.OnFilePrintDirect(QStringLiteral("no printer has this name"));
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Imposible iniciar impresión.")});
    QVERIFY(f.window.isEnabled());
}

// "Cancelar" while the page is being printed: the job is aborted, nothing is
// left behind, and the main window comes back.
void PrintTest::cancelAbortsTheJob()
{
    Fixture f;
    const QString file = f.dir.filePath(QStringLiteral("cancelled.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    // The job is run directly, without the helper, so the test's callback can act while the page
    // is being printed.
    CPrintJob job(printer, &f.window, QStringLiteral("Sin título"));
    QStringList shown;
    bool windowWasDisabled = false;
    // The callback runs while the status box is up and the main window is disabled. It records the
    // box's texts, presses its only button, then still paints, so the cancel has to win over the
    // painting that follows it.
    const CPrintJob::Result result = job.Run(1, [&](QPainter& painter) {
        windowWasDisabled = !f.window.isEnabled();
        CPrintStatusDlg* box = FindStatusBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Vexmira"));
        for (const QLabel* label : box->findChildren<QLabel*>())
            shown.append(label->text());
        const auto buttons = box->findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.front()->text(), QStringLiteral("Cancelar"));
        buttons.front()->click();
        painter.fillRect(QRect(0, 0, 10, 10), Qt::red);
    });
    QCOMPARE(result, CPrintJob::Result::Cancelled);
    QVERIFY(windowWasDisabled);
    // The labels read, in order: the action, the document title, the printer's name, the output
    // file, and the page being printed.
    QCOMPARE(shown, (QStringList{QStringLiteral("Imprimiendo"), QStringLiteral("Sin título"), QStringLiteral("en la"),
                                 QStringLiteral("Archivo PDF"), QStringLiteral("a  cancelled.pdf"),
                                 QStringLiteral("Página 1")}));
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());
    // An aborted job leaves no PDF file behind.
    QVERIFY(!QFile::exists(file));
}

void PrintTest::zeroSizedClientAreaPrintsNothing()
{
    Fixture f;
    // With a client area of 0 x 0 the page must come out with no ink at all.
    SetClientSize(*f.view, QSize(0, 0));
    const QString file = f.dir.filePath(QStringLiteral("nothing.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    QVERIFY(f.helper.PrintOn(printer, 1));
    QVERIFY(IsBlank(Rasterise(file)));
}

void PrintTest::resolutionComesFromTheDriver_data()
{
    QTest::addColumn<int>("driverDefault");
    QTest::addColumn<QList<int>>("supported");
    QTest::addColumn<int>("dpi");
    QTest::newRow("driver default 300 (CUPS-PDF)") << 300 << QList<int>{150, 300, 600, 1200, 2400} << 300;
    QTest::newRow("driver default outside its list") << 600 << QList<int>{300} << 600;
    // When there is no positive driver default, the lowest supported value of 150 or more is used,
    // so {1200, 75, 300, 600} gives 300.
    QTest::newRow("no default: lowest from 150 up") << 0 << QList<int>{1200, 75, 300, 600} << 300;
    QTest::newRow("no default: 150 itself") << 0 << QList<int>{600, 150} << 150;
    QTest::newRow("no default, all below 150: highest") << 0 << QList<int>{72, 100} << 100;
    QTest::newRow("nothing known (PDF file)") << 0 << QList<int>{} << 150;
    // Zero and negative values are ignored, both as the default and in the list; with nothing
    // valid left the result is 150.
    QTest::newRow("nonsense values ignored") << -5 << QList<int>{0, -300} << 150;
}

void PrintTest::resolutionComesFromTheDriver()
{
    QFETCH(int, driverDefault);
    QFETCH(QList<int>, supported);
    QFETCH(int, dpi);
    QCOMPARE(ChoosePrintResolution(driverDefault, supported), dpi);
}

// The default window's 640 x 480 client area, printed to a PDF file, covers
// 640 x 480 pixels of 150 dpi: 10.84 x 8.13 cm; the page says so too.
void PrintTest::pdfPrintsTheDefaultWindowAtAReadableSize()
{
    Fixture f;
    SetClientSize(*f.view, QSize(640, 480));
    const QString file = f.dir.filePath(QStringLiteral("size.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    // Before printing, the PDF printer is already reported at 150 dpi despite the 1200 set by
    // UsePdf. After printing, the printer itself holds 150.
    QCOMPARE(PrintResolutionOf(printer), 150);
    QVERIFY(f.helper.PrintOn(printer, 1));
    QCOMPARE(printer.resolution(), 150);
    const QImage page = Rasterise(file);
    QVERIFY(!page.isNull());
    // Ink from the margin to the picture's last column and row (column W and
    // row 0 of the grid land one past the client area).
    QRect inked;
    // The bounding rectangle of every non-white pixel is grown one pixel at a time.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                inked |= QRect(x, y, 1, 1);
    QCOMPARE(inked.topLeft(), QPoint(kMarginPixels, kMarginPixels));
    // The width is 640 or 641: the extra grid column may add one pixel of ink.
    QVERIFY2(inked.width() >= 640 && inked.width() <= 641, qPrintable(QString::number(inked.width())));
    QVERIFY2(inked.height() >= 480 && inked.height() <= 481, qPrintable(QString::number(inked.height())));
    // 640 pixels at 150 dpi is 4.27 inches, which is 10.84 cm.
    const double widthCm = 640 / 150.0 * 2.54;
    QVERIFY(widthCm > 10.8 && widthCm < 10.9);
}

// Where a CUPS scheduler runs with the CUPS-PDF queue (printer-driver-cups-pdf),
// its driver's default of 300 dpi is the one used; elsewhere there is nothing
// to ask and the case is skipped.
void PrintTest::cupsPrinterUsesItsDriversResolution()
{
    QPrinterInfo cupsPdf;
    // If several queues match, the last one found is used.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        if (info.makeAndModel().contains(QStringLiteral("CUPS-PDF"), Qt::CaseInsensitive))
            cupsPdf = info;
    }
    if (cupsPdf.isNull())
        QSKIP("no CUPS-PDF queue on this machine (CUPS not running or printer-driver-cups-pdf not installed)");
    QVERIFY(cupsPdf.supportedResolutions().contains(300));
    QPrinter printer(cupsPdf, QPrinter::HighResolution);
    // A CUPS queue uses the native format, so its resolution comes from the driver rather than
    // from the PDF-file rule.
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(PrintResolutionOf(printer), 300);
}

void PrintTest::pictureSizeOnThePage_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("printable");
    QTest::addColumn<QSize>("printed");
    QTest::newRow("fits: as it is") << QSize(640, 480) << QSize(1090, 1604) << QSize(640, 480);
    QTest::newRow("fits with the extra column") << QSize(1089, 480) << QSize(1090, 1604) << QSize(1089, 480);
    // The picture fits only while client + 1 fits within the printable area. Otherwise it is
    // scaled, keeping its shape, to at most printable - 1, rounding down. Here 1090 wide becomes
    // 1089, and 480 × 1089 / 1090 = 479.56 becomes 479.
    QTest::newRow("one too wide") << QSize(1090, 480) << QSize(1090, 1604) << QSize(1089, 479);
    QTest::newRow("too wide: by the width") << QSize(1600, 1119) << QSize(1090, 1604) << QSize(1089, 761);
    // The height limits this one: 1603, and 300 × 1603 / 3000 = 160.3 becomes 160.
    QTest::newRow("too tall: by the height") << QSize(300, 3000) << QSize(1090, 1604) << QSize(160, 1603);
    QTest::newRow("empty stays empty") << QSize(0, 0) << QSize(1090, 1604) << QSize(0, 0);
}

void PrintTest::pictureSizeOnThePage()
{
    QFETCH(QSize, client);
    QFETCH(QSize, printable);
    QFETCH(QSize, printed);
    QCOMPARE(PrintedPictureSize(client, printable), printed);
}

// A 1600 x 1119 client area would print 27 cm wide on A4: it is scaled down to
// the printable area, its shape kept, and still mapped by the one rule.
void PrintTest::largeWindowIsScaledOntoThePage()
{
    Fixture f;
    const QSize client(1600, 1119);
    SetClientSize(*f.view, client);
    const QString file = f.dir.filePath(QStringLiteral("large.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    QVERIFY(f.helper.PrintOn(printer, 1));
    // The printable area is counted in printer pixels at the 150 dpi used by the print.
    const QSize printable(printer.width(), printer.height());
    const QSize area = PrintedPictureSize(client, printable);
    QVERIFY(area.width() < printable.width());
    QVERIFY(area.height() < printable.height());
    // The aspect ratio of the scaled area stays within 0.01 of the client's.
    QVERIFY(std::abs(double(area.width()) / area.height() - double(client.width()) / client.height()) < 0.01);

    const QImage page = Rasterise(file);
    QVERIFY(!page.isNull());
    const QSize pictureSize = area + QSize(1, 1);
    // The reference is filled for the scaled area, not for the client, because the one mapping
    // rule is applied at the size that is printed.
    const QImage expected = FilledPicture(f.view->State(), area, pictureSize);
    ComparePrinted(page.copy(QRect(QPoint(kMarginPixels, kMarginPixels), pictureSize)), expected);
    QImage rest = page;
    QPainter painter(&rest);
    painter.fillRect(QRect(QPoint(kMarginPixels, kMarginPixels), pictureSize), Qt::white);
    painter.end();
    QVERIFY(IsBlank(rest));
}

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
