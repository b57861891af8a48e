/*
 * QtTest checks of CAboutBox: its caption, texts, icon and default "Aceptar" button. Each way of
 * closing (Enter, Esc, the button, the close box) must end exec with the expected result while the
 * box is modal and centred on its owner. Each control must sit where its template, in dialog
 * units, puts it, and every text must fit its control. ModalDialogDriver runs a callback once the
 * dialog is shown, so the test can act inside exec.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/about_box.h"
#include "app/dialog_template_builder.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsCaptionTextAndButton();
    void closes_data();
    void closes();
    void placedByItsTemplate_data();
    void placedByItsTemplate();
    void textsFitTheirControls();
};

void AboutBoxTest::showsCaptionTextAndButton()
{
    CAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("&Acerca de Vexmira..."));
    QStringList texts;
    bool hasIcon = false;
    // Text labels are collected in child order, and the icon is the label that has a pixmap.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
        hasIcon = hasIcon || !label->pixmap().isNull();
    }
    QCOMPARE(texts, (QStringList{QString::fromUtf8("Vexmira Versión 1.0"),
                                 QStringLiteral("Copyright (C) 2026 The Vexmira developers. Free software under "
                                                "GPL-3.0-or-later, with no warranty.")}));
    QVERIFY(hasIcon);
    QCOMPARE(box.OkButton()->text(), QStringLiteral("Aceptar"));
    QVERIFY(box.OkButton()->isDefault());
}

void AboutBoxTest::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // Enter and the button accept; Esc and the close box reject.
    QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
    QTest::newRow("Esc") << "escape" << int(QDialog::Rejected);
    QTest::newRow("Aceptar") << "button" << int(QDialog::Accepted);
    QTest::newRow("close box") << "close" << int(QDialog::Rejected);
}

void AboutBoxTest::closes()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    // The owner is shown and exposed first, so the box has a placed window to centre on.
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    CAboutBox box(&owner);
    bool modal = false;
    QPoint offCentre;
    // Runs while exec's event loop is running. It records whether the shown dialog is this box and
    // how far the box is from the owner's centre, then closes the box the row's way.
    ModalDialogDriver<CAboutBox> driver([&](CAboutBox& shown) {
        modal = &shown == &box;
        offCentre = box.frameGeometry().center() - owner.frameGeometry().center();
        if (how == QLatin1String("enter"))
            QTest::keyClick(&box, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (how == QLatin1String("button"))
            box.OkButton()->click();
        else
            box.close();
    });
    // exec returns only after the callback has closed the box.
    QCOMPARE(box.exec(), result);
    QCOMPARE(driver.Shown(), 1);
    QVERIFY(modal);
    QVERIFY(!box.isVisible());
    // Up to 4 pixels off centre is allowed.
    QVERIFY2(offCentre.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

void AboutBoxTest::placedByItsTemplate_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("units");
    // The template's 55 units high and the notice's two lines below.
    QTest::newRow("whole box") << "box" << QRect(0, 0, 217, 69);
    QTest::newRow("version text") << "text" << QRect(40, 10, 119, 8);
    QTest::newRow("Aceptar") << "button" << QRect(178, 7, 32, 14);
    QTest::newRow("icon") << "icon" << QRect(11, 17, 20, 20);
    QTest::newRow("notice under the icon") << "notice" << QRect(11, 45, 199, 16);
}

void AboutBoxTest::placedByItsTemplate()
{
    QFETCH(QString, control);
    QFETCH(QRect, units);
    CAboutBox box;
    // The parameters dialog's rule: the template's font, its average letter.
    const DialogUnits du = DialogUnits::ForFont(box.font());
    // Converts the template's dialog units to pixels for the box's font.
    const QRect expected = du.Rect(units.x(), units.y(), units.width(), units.height());
    QRect actual;
    if (control == QLatin1String("box")) {
        actual = QRect(QPoint(0, 0), box.size());
    } else if (control == QLatin1String("button")) {
        actual = box.OkButton()->geometry();
    } else if (control == QLatin1String("notice")) {
        actual = box.Notice()->geometry();
    } else {
        // Text rows take the label without a pixmap and the icon row the one with a pixmap; the
        // notice is excluded from both. The last match wins.
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label != box.Notice() && label->pixmap().isNull() == (control == QLatin1String("text")))
                actual = label->geometry();
        }
    }
    if (control == QLatin1String("icon")) {
        // An icon keeps its own size when the control is smaller.
        QCOMPARE(actual.topLeft(), expected.topLeft());
        QCOMPARE(actual.size(), expected.size().expandedTo(QSize(32, 32)));
    } else {
        QCOMPARE(actual, expected);
    }
    // The dialog unit conversion depends on this font size.
    QCOMPARE(box.font().pointSize(), 8);
}

void AboutBoxTest::textsFitTheirControls()
{
    CAboutBox box;
    // The close button must be present for the close-box way of closing.
    QVERIFY(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const QFontMetrics metrics(box.font());
    QPushButton* ok = box.OkButton();
    // The text and a frame of at least two pixels on each side.
    QVERIFY2(metrics.horizontalAdvance(ok->text()) + 4 <= ok->width(),
             qPrintable(QStringLiteral("%1 in %2").arg(metrics.horizontalAdvance(ok->text())).arg(ok->width())));
    for (QLabel* label : box.findChildren<QLabel*>()) {
        // Only single-line labels are compared by width; the wrapped notice is checked by height
        // below.
        if (label->pixmap().isNull() && !label->wordWrap())
            QVERIFY(metrics.horizontalAdvance(label->text()) <= label->width());
    }
    // The notice wraps: its lines must fit in its height, and inside the box.
    QLabel* notice = box.Notice();
    QVERIFY2(notice->heightForWidth(notice->width()) <= notice->height(),
             qPrintable(QStringLiteral("%1 in %2").arg(notice->heightForWidth(notice->width())).arg(notice->height())));
    // The notice must lie wholly inside the box, not just fit its own rectangle.
    QVERIFY(QRect(QPoint(0, 0), box.size()).contains(notice->geometry()));
}

QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"
