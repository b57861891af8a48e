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

#include "app/show_message.h"
#include "picture_reference.h"
#include "ui/print_job.h"
#include "ui/print_status_dlg.h"
#include "ui/vexmira_view.h"

namespace {

constexpr int kDpi = 100;
// Half an inch of margin on every side: the printable area starts there.
constexpr int kMarginPixels = kDpi / 2;

void SetClientSize(CVexmiraView& view, QSize client)
{
    const QMargins edge = view.contentsMargins();
    view.resize(client.width() + edge.left() + edge.right(), client.height() + edge.top() + edge.bottom());
}

void UsePdf(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

// The first page of a PDF file as the printer would put it on paper.
QImage Rasterise(const QString& pdf)
{
    const QString png = pdf + QStringLiteral(".png");
    QProcess gs;
    gs.start(
        QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
         QStringLiteral("-dUseFastColor"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-dFirstPage=1"),
         QStringLiteral("-dLastPage=1"), QStringLiteral("-r%1").arg(kDpi), QStringLiteral("-sOutputFile=") + png, pdf});
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return QImage();
    return QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Qt's PDF output stores colour images as JPEG: where the paper stays blank
// is exact (the transparency mask is stored without loss), colours are close.
void ComparePrinted(const QImage& printed, const QImage& picture)
{
    QCOMPARE(printed.size(), picture.size());
    qint64 error = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb want = picture.pixel(x, y);
            const QRgb got = printed.pixel(x, y);
            if (qAlpha(want) == 0) {
                if (got != qRgb(255, 255, 255))
                    QFAIL(qPrintable(QStringLiteral("ink on a gap at (%1, %2)").arg(x).arg(y)));
                continue;
            }
            error += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                     std::abs(qBlue(want) - qBlue(got));
        }
    }
    const double meanError = double(error) / (3.0 * picture.width() * picture.height());
    QVERIFY2(meanError < 5.0, qPrintable(QStringLiteral("mean colour error %1").arg(meanError)));
}

bool IsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// Collects what the message box would have shown.
class MessageCatcher {
public:
    MessageCatcher()
    {
        m_previous = SetMessageSink([this](QWidget*, const QString& text) { m_texts.append(text); });
    }
    ~MessageCatcher() { SetMessageSink(m_previous); }
    const QStringList& Texts() const { return m_texts; }

private:
    MessageSink m_previous;
    QStringList m_texts;
};

struct Fixture {
    Fixture()
    {
        window.setCentralWidget(view);
        window.show();
        SetClientSize(*view, QSize(320, 240));
    }
    QMainWindow window;
    CVexmiraView* view = new CVexmiraView;
    QTemporaryDir dir;
};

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
    void PrintsThePictureAtTheTopLeft_data();
    void PrintsThePictureAtTheTopLeft();
    void RangeFromPageTwoGivesAnEmptyJob();
    void JobNameIsTheTitleCutTo31Characters_data();
    void JobNameIsTheTitleCutTo31Characters();
    void RefusingPrinterShowsTheMessage();
    void UnknownNamedPrinterShowsTheMessage();
    void CancelAbortsTheJob();
    void ZeroSizedClientAreaPrintsNothing();
};

void PrintTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        QFAIL("Ghostscript (gs) is needed to look at the printed page; scripts/install-deps installs it");
}

void PrintTest::PrintsThePictureAtTheTopLeft_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("same size as the grid") << QSize(640, 480);
    QTest::newRow("smaller, uneven") << QSize(321, 187);
}

// The page carries the screen mapping with the client size counted in printer
// pixels, at the top left of the printable area, grid column W and row 0
// included, and gaps left as paper.
void PrintTest::PrintsThePictureAtTheTopLeft()
{
    QFETCH(QSize, client);
    Fixture f;
    SetClientSize(*f.view, client);
    const QString file = f.dir.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);

    QVERIFY(f.view->PrintOn(printer, 1));
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());

    const QImage page = Rasterise(file);
    QVERIFY(!page.isNull());
    const QSize pictureSize = client + QSize(1, 1);
    const QImage expected = PaintPointByPoint(f.view->State(), pictureSize, client, qRgba(0, 0, 0, 0));
    const QImage printed = page.copy(QRect(QPoint(kMarginPixels, kMarginPixels), pictureSize));
    ComparePrinted(printed, expected);
    // The picture turned by half a turn looks much the same; the palette strip
    // tells: it must be at the lower left.
    const PictureMapping mapping(640, 480, client.width(), client.height());
    const QRect strip(QPoint(0, mapping.DeviceY(21)), QPoint(mapping.DeviceX(127), mapping.DeviceY(0)));
    ComparePrinted(printed.copy(strip), expected.copy(strip));

    // Nothing else on the page.
    QImage rest = page;
    QPainter painter(&rest);
    painter.fillRect(QRect(QPoint(kMarginPixels, kMarginPixels), pictureSize), Qt::white);
    painter.end();
    QVERIFY(IsBlank(rest));
}

void PrintTest::RangeFromPageTwoGivesAnEmptyJob()
{
    Fixture f;
    const QString file = f.dir.filePath(QStringLiteral("empty.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    QVERIFY(f.view->PrintOn(printer, 2));
    QVERIFY(f.window.isEnabled());
    const QImage page = Rasterise(file);
    QVERIFY(!page.isNull());
    QVERIFY(IsBlank(page));
}

void PrintTest::JobNameIsTheTitleCutTo31Characters_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("untitled") << QStringLiteral("Sin título") << QStringLiteral("Sin título");
    QTest::newRow("exactly 31") << QString(31, QLatin1Char('a')) << QString(31, QLatin1Char('a'));
    QTest::newRow("longer") << QStringLiteral("un nombre de documento bastante largo.txt")
                            << QStringLiteral("un nombre de documento bastante");
}

void PrintTest::JobNameIsTheTitleCutTo31Characters()
{
    QFETCH(QString, title);
    QFETCH(QString, jobName);
    Fixture f;
    f.view->SetDocumentTitle(title);
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, f.dir.filePath(QStringLiteral("named.pdf")));
    QVERIFY(f.view->PrintOn(printer, 1));
    QCOMPARE(printer.docName(), jobName);
}

void PrintTest::RefusingPrinterShowsTheMessage()
{
    Fixture f;
    MessageCatcher messages;
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, f.dir.filePath(QStringLiteral("no such folder/page.pdf")));
    QVERIFY(!f.view->PrintOn(printer, 1));
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Imposible iniciar impresión.")});
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());
}

void PrintTest::UnknownNamedPrinterShowsTheMessage()
{
    Fixture f;
    MessageCatcher messages;
    f.view->OnFilePrintDirect(QStringLiteral("no printer has this name"));
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Imposible iniciar impresión.")});
    QVERIFY(f.window.isEnabled());
}

// "Cancelar" while the page is being printed: the job is aborted, nothing is
// left behind, and the main window comes back.
void PrintTest::CancelAbortsTheJob()
{
    Fixture f;
    const QString file = f.dir.filePath(QStringLiteral("cancelled.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    CPrintJob job(printer, &f.window, QStringLiteral("Sin título"));
    QStringList shown;
    bool windowWasDisabled = false;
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
    QCOMPARE(shown, (QStringList{QStringLiteral("Imprimiendo"), QStringLiteral("Sin título"), QStringLiteral("en la"),
                                 QStringLiteral("a  cancelled.pdf"), QStringLiteral("Página 1")}));
    QVERIFY(f.window.isEnabled());
    QVERIFY(!FindStatusBox());
    QVERIFY(!QFile::exists(file));
}

void PrintTest::ZeroSizedClientAreaPrintsNothing()
{
    Fixture f;
    SetClientSize(*f.view, QSize(0, 0));
    const QString file = f.dir.filePath(QStringLiteral("nothing.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UsePdf(printer, file);
    QVERIFY(f.view->PrintOn(printer, 1));
    QVERIFY(IsBlank(Rasterise(file)));
}

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
