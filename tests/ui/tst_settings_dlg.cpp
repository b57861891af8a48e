/*
 * Drives CSettingsDlg, the settings dialog built from the IDD_SETTINGS template, along the path
 * the program uses. LoadSettings fills the dialog's record from a FractalState before show(), the
 * controls show that record, UpdateData(true) or OK reads the controls back, and RunSettingsDialog
 * copies the record into the state only when the dialog is accepted. OpenDialog gives a shown
 * dialog and ClickArrow makes one arrow click; ModalDialogDriver runs a callback on the modal
 * dialog once it is shown, and MessageCatcher collects the messages the dialog reports. The tests
 * cover the layout, tab order and radio groups taken from the template, the up-down controls that
 * write C and |C| with three decimals, and the trackbars and their value labels. They also cover
 * refusals of a non-number C or a modulus below |Cx|, and that an untouched OK or any Cancel
 * leaves the state as it was.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>

#include "app/show_message.h"
#include "app/up_down_ctrl.h"
#include "engine/core/dialog_number_text.h"
#include "engine/core/fractal_state.h"
#include "engine/core/settings_record.h"
#include "res/dialog_templates.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/settings_dlg.h"
#include "ui/view_history.h"

namespace {

// A C component that is not a number: the dialog still fills its edit with text, but OK refuses
// that text, and its up-down control starts from the centre position 2000.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The ten labels that echo a trackbar's value; the tests check that each one got a number at
// opening and that moving one trackbar changes only its own label.
constexpr int kValueLabels[] = {IDC_BASE1_R_VALUE, IDC_BASE1_G_VALUE,   IDC_BASE1_B_VALUE, IDC_BASE2_R_VALUE,
                                IDC_BASE2_G_VALUE, IDC_BASE2_B_VALUE,   IDC_BASE3_R_VALUE, IDC_BASE3_G_VALUE,
                                IDC_BASE3_B_VALUE, IDC_SATURATION_VALUE};

// The dialog as the view opens it: a record loaded from state, then shown.
struct OpenDialog {
    // The record must be filled before show(), because show() puts the record into the controls;
    // trackbarMemberAbove255OpensAt255 relies on that order by changing the record between the two
    // calls.
    explicit OpenDialog(const vexmira::FractalState& state = vexmira::FractalState())
    {
        vexmira::LoadSettings(state, dialog.Settings());
        dialog.show();
    }

    template <typename T>
    T* Item(int id)
    {
        // Controls are found by template id; qFatal stops the run at once when the id is absent or
        // the widget is of another class, so a null pointer never reaches the test.
        auto* widget = qobject_cast<T*>(dialog.Item(id));
        if (widget == nullptr)
            qFatal("control %d missing or of another kind", id);
        return widget;
    }

    CSettingsDlg dialog;
};

// A default state with only C replaced, so every other control opens as in the default case.
vexmira::FractalState StateWithC(float cx, float cy)
{
    vexmira::FractalState state;
    state.m_cx = cx;
    state.m_cy = cy;
    return state;
}

enum class Arrow { Up, Down };

// One click on an arrow: the press moves, the release only ends the move.
void ClickArrow(CUpDownCtrl* upDown, Arrow arrow)
{
    // x is the middle of the control; y is one pixel inside the top edge for the up arrow or two
    // pixels inside the bottom edge for the down arrow, so the press lands on the intended half.
    const QPoint point(upDown->width() / 2, arrow == Arrow::Up ? 1 : upDown->height() - 2);
    QTest::mousePress(upDown, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(upDown, Qt::LeftButton, Qt::NoModifier, point);
}

}  // namespace

class SettingsDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensShowingTheLoadedRecord();
    void layoutFollowsTheTemplateInDialogUnits();
    void tabOrderIsTemplateOrder();
    void radioGroupsFollowTheGroupFlags();
    void arrowClickWritesThreeDecimals_data();
    void arrowClickWritesThreeDecimals();
    void arrowKeysInTheBuddyMoveAndStopAtTheEnd();
    void heldArrowStopsAtTheUpperEnd();
    void trackbarUpdatesOnlyItsOwnLabel_data();
    void trackbarUpdatesOnlyItsOwnLabel();
    void trackbarMemberAbove255OpensAt255();
    void radioGroupsCountOnlyTheirButtons_data();
    void radioGroupsCountOnlyTheirButtons();
    void unknownRadioMemberLeavesTheGroupUnchecked();
    void untouchedOkKeepsCExactly();
    void typedCIsReadWithEveryDigit_data();
    void typedCIsReadWithEveryDigit();
    void untouchedOkChangesNothing();
    void insideColourAndPaletteChangeOnlyWhenPicked();
    void notANumberCyFailsOkUntilItsArrowIsClicked();
    void cancelAfterAFailedOkAppliesNothing();
    void runSettingsDialogAppliesOnlyOnOk_data();
    void runSettingsDialogAppliesOnlyOnOk();
    void everyGroupEditedAppliesOnlyOnOk_data();
    void everyGroupEditedAppliesOnlyOnOk();
    void mnemonicsReachTheirControls();
    void modulusBelowCxIsRefused_data();
    void modulusBelowCxIsRefused();
    void refusedModulusAppliesNothing();
    void editsShowTheStartOfTheirText();
    void arrowKeysMoveThroughRadioGroups_data();
    void arrowKeysMoveThroughRadioGroups();
    void tabStopsFollowTheTemplateFlags();
};

void SettingsDlgTest::initTestCase()
{
    // Keeps the dialog's stored settings in QStandardPaths' separate test locations.
    QStandardPaths::setTestModeEnabled(true);
}

// In the default state Cx 0.36 opens at position 2360 and Cy 0.1 at 2100 (2000 plus the value in
// thousandths), while |C| 1 opens at 1000 with no offset; each up-down control is paired with the
// edit it writes.
void SettingsDlgTest::opensShowingTheLoadedRecord()
{
    OpenDialog d;
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Conjunto de Julia : 0=(Cx,Cy)+(X,Y)^2"));
    QVERIFY(!(d.dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_CX)->text(), QStringLiteral("0.36"));
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_CY)->text(), QStringLiteral("0.1"));
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_MODULUS)->text(), QStringLiteral("1"));
    // C is typed; the modulus only moves with its arrows.
    QVERIFY(!d.Item<QLineEdit>(IDC_EDIT_CX)->isReadOnly());
    QVERIFY(!d.Item<QLineEdit>(IDC_EDIT_CY)->isReadOnly());
    QVERIFY(d.Item<QLineEdit>(IDC_EDIT_MODULUS)->isReadOnly());
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CX)->GetPos(), 2360);
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CY)->GetPos(), 2100);
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_MODULUS)->GetPos(), 1000);
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CX)->GetBuddy(), d.Item<QLineEdit>(IDC_EDIT_CX));
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CY)->GetBuddy(), d.Item<QLineEdit>(IDC_EDIT_CY));
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_MODULUS)->GetBuddy(), d.Item<QLineEdit>(IDC_EDIT_MODULUS));
    // None of the value labels may still read "Static"; each one shows its trackbar's number, for
    // example 128 for base 1 red.
    for (const int id : kValueLabels)
        QVERIFY2(d.Item<QLabel>(id)->text() != QStringLiteral("Static"), qPrintable(QString::number(id)));
    QCOMPARE(d.Item<QLabel>(IDC_BASE1_R_VALUE)->text(), QStringLiteral("128"));
    QCOMPARE(d.Item<QLabel>(IDC_BASE2_G_VALUE)->text(), QStringLiteral("128"));
    QCOMPARE(d.Item<QLabel>(IDC_BASE3_R_VALUE)->text(), QStringLiteral("0"));
    QVERIFY(d.Item<QRadioButton>(IDC_PRESET_FIRST)->isChecked());
    QCOMPARE(d.Item<QRadioButton>(IDC_PRESET_FIRST)->text(), QStringLiteral("(0.36,0.1)"));
    QVERIFY(d.Item<QRadioButton>(IDC_RES_640)->isChecked());
    QVERIFY(d.Item<QRadioButton>(IDC_COLORS_256)->isChecked());
    // The fresh view's pure white inside is none of the choices: the swatch
    // shows it.
    for (int id = IDC_INSIDE_FIRST; id <= IDC_INSIDE_LAST; ++id)
        QVERIFY(!d.Item<QRadioButton>(id)->isChecked());
    QCOMPARE(d.Item<QLabel>(IDC_INSIDE_SWATCH)->palette().color(QPalette::Window), QColor(255, 255, 255));
    QVERIFY(!d.Item<QCheckBox>(IDC_FIX)->isChecked());
    QVERIFY(!d.Item<QCheckBox>(IDC_PRESETS)->isChecked());
    QVERIFY(!d.Item<QCheckBox>(IDC_ZOOM_RESET)->isChecked());
}

void SettingsDlgTest::layoutFollowsTheTemplateInDialogUnits()
{
    OpenDialog d;
    // The template holds 71 controls placed in dialog units, which DialogUnits turns into pixels
    // from the dialog's font; so the 50 by 14 OK button at (250, 200) must sit exactly at
    // units.Rect(250, 200, 50, 14).
    const DialogTemplate& t = *FindDialogTemplate(IDD_SETTINGS);
    QCOMPARE(t.controls.size(), std::size_t(71));
    const DialogUnits units = DialogUnits::ForFont(d.dialog.font());
    QVERIFY(units.baseX > 0 && units.baseY > 0);
    QCOMPARE(d.dialog.size(), QSize(units.X(307), units.Y(266)));
    QCOMPARE(d.Item<QPushButton>(IDOK)->geometry(), units.Rect(250, 200, 50, 14));
    // OK is the default button; runSettingsDialogAppliesOnlyOnOk relies on this when it presses
    // Enter.
    QVERIFY(d.Item<QPushButton>(IDOK)->isDefault());
    QCOMPARE(d.Item<QSlider>(IDC_SATURATION)->geometry(), units.Rect(110, 240, 100, 15));
    QCOMPARE(d.Item<QSlider>(IDC_SATURATION)->tickPosition(), QSlider::NoTicks);
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CY)->geometry(), units.Rect(40, 90, 6, 14));

    // A larger font makes a larger dialog.
    CSettingsDlg large;
    QFont font = large.font();
    font.setPointSize(font.pointSize() * 2);
    QVERIFY(DialogUnits::ForFont(font).baseX > units.baseX);
}

void SettingsDlgTest::tabOrderIsTemplateOrder()
{
    OpenDialog d;
    // The expected order is every template control that carries the tab-stop flag, in template
    // order.
    const DialogTemplate& t = *FindDialogTemplate(IDD_SETTINGS);
    QList<QWidget*> expected;
    for (const DialogControlTemplate& c : t.controls) {
        if (c.tabStop)
            expected << d.dialog.Item(c.id);
    }
    QList<QWidget*> chain;
    QWidget* w = expected.first();
    // Walks the focus chain from the first tab stop back around to itself, keeping only widgets
    // that take tab focus; the cap of 200 ends the walk if the chain never comes back to its
    // start.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != expected.first() && chain.size() < 200);
    QCOMPARE(chain, expected);
}

void SettingsDlgTest::radioGroupsFollowTheGroupFlags()
{
    OpenDialog d;
    const DialogTemplate& t = *FindDialogTemplate(IDD_SETTINGS);
    QSet<int> ids;
    for (const DialogControlTemplate& c : t.controls) {
        // Ids must be unique, except -1, which several controls may share.
        QVERIFY2(c.id == -1 || !ids.contains(c.id), qPrintable(QString::number(c.id)));
        ids.insert(c.id);
    }
    // Each group is named by its first button's id and lists the member ids, read from object
    // names, that RadioGroup must return in template order.
    struct {
        int first;
        QList<int> buttons;
    } const groups[] = {
        {IDC_RES_640, {1004, 1005, 1006}},
        {IDC_COLORS_256, {1038, 1039}},
        {IDC_PRESET_FIRST, {1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048}},
        {IDC_INSIDE_FIRST, {1052, 1053, 1054, 1055, 1056}},
    };
    // A second dialog built from the same template, so the builder's groups can be queried without
    // touching d.
    QDialog scratch;
    const CDialogTemplateBuilder built(scratch, t);
    for (const auto& group : groups) {
        QList<int> found;
        for (QRadioButton* radio : built.RadioGroup(group.first))
            found << radio->objectName().toInt();
        QCOMPARE(found, group.buttons);
    }
    // Checking one preset leaves the other groups alone.
    QTest::mouseClick(d.Item<QRadioButton>(1046), Qt::LeftButton);
    QVERIFY(d.Item<QRadioButton>(IDC_RES_640)->isChecked());
    QVERIFY(!d.Item<QRadioButton>(IDC_INSIDE_FIRST)->isChecked());
    QVERIFY(!d.Item<QRadioButton>(IDC_PRESET_FIRST)->isChecked());
}

void SettingsDlgTest::arrowClickWritesThreeDecimals_data()
{
    QTest::addColumn<float>("cx");
    QTest::addColumn<float>("cy");
    QTest::addColumn<int>("upDown");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    // Each row gives the state's C, the control clicked, the direction, and the expected position
    // and text. A position is 2000 plus the value times 1000, cut toward zero: 0.35f lies just
    // below 0.35, so it opens at 2349 and one step up gives 2350, "0.350". Likewise -1.999f gives
    // -1998.99…, cut to -1998, which is position 2, so down gives 1 ("-1.999") and up gives 3
    // ("-1.997"). Positions 0 and 4000 are the ends, -2.000 and 2.000, and |C| has no offset: 1000
    // is 1.000.
    QTest::newRow("cx up") << 0.36f << 0.1f << IDC_SPIN_CX << true << 2361 << "0.361";
    QTest::newRow("cy up") << 0.36f << 0.1f << IDC_SPIN_CY << true << 2101 << "0.101";
    QTest::newRow("modulus up") << 0.36f << 0.1f << IDC_SPIN_MODULUS << true << 1001 << "1.001";
    QTest::newRow("modulus down") << 0.36f << 0.1f << IDC_SPIN_MODULUS << false << 999 << "0.999";
    QTest::newRow("0.35 truncated, up") << 0.35f << 0.1f << IDC_SPIN_CX << true << 2350 << "0.350";
    QTest::newRow("0.35 truncated, down") << 0.35f << 0.1f << IDC_SPIN_CX << false << 2348 << "0.348";
    QTest::newRow("0.08 truncated, up") << 0.36f << 0.08f << IDC_SPIN_CY << true << 2080 << "0.080";
    QTest::newRow("-1.999 toward zero, down") << -1.999f << 0.1f << IDC_SPIN_CX << false << 1 << "-1.999";
    QTest::newRow("-1.999 toward zero, up") << -1.999f << 0.1f << IDC_SPIN_CX << true << 3 << "-1.997";
    QTest::newRow("-1.5 starts at 500") << -1.5f << 0.1f << IDC_SPIN_CX << true << 501 << "-1.499";
    QTest::newRow("nan cy starts at 2000, up") << 0.36f << kNaN << IDC_SPIN_CY << true << 2001 << "0.001";
    QTest::newRow("nan cy starts at 2000, down") << 0.36f << kNaN << IDC_SPIN_CY << false << 1999 << "-0.001";
    // 0.001 stepped down lands on 2000, whose text is "0.000" without a minus sign.
    QTest::newRow("back to the centre has no sign") << 0.001f << 0.1f << IDC_SPIN_CX << false << 2000 << "0.000";
    QTest::newRow("2.0 stops at 4000") << 2.0f << 0.1f << IDC_SPIN_CX << true << 4000 << "2.000";
    QTest::newRow("-2.0 stops at 0") << -2.0f << 0.1f << IDC_SPIN_CX << false << 0 << "-2.000";
}

void SettingsDlgTest::arrowClickWritesThreeDecimals()
{
    QFETCH(float, cx);
    QFETCH(float, cy);
    QFETCH(int, upDown);
    QFETCH(bool, up);
    QFETCH(int, position);
    QFETCH(QString, text);

    OpenDialog d(StateWithC(cx, cy));
    auto* control = d.Item<CUpDownCtrl>(upDown);
    const QString otherBefore = d.Item<QLineEdit>(IDC_EDIT_MODULUS)->text();
    // scrolled carries a code and, for a move, the new position.
    QSignalSpy moves(control, &CUpDownCtrl::scrolled);
    ClickArrow(control, up ? Arrow::Up : Arrow::Down);
    QCOMPARE(control->GetPos(), position);
    QCOMPARE(control->GetBuddy()->text(), text);
    // The release ends the move (code 8) and leaves the text as the move wrote it.
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(0).at(0).toInt(), CUpDownCtrl::kThumbPosition);
    QCOMPARE(moves.at(1).at(0).toInt(), CUpDownCtrl::kEndScroll);
    // An arrow on Cx or Cy leaves the |C| text as it was, unlike typing in Cx, which rewrites |C|
    // (see typedCIsReadWithEveryDigit).
    if (upDown != IDC_SPIN_MODULUS)
        QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_MODULUS)->text(), otherBefore);
    // The position is never exchanged: the record is untouched until OK.
    QCOMPARE(d.dialog.Settings().m_fModulus, 1.0f);
}

void SettingsDlgTest::arrowKeysInTheBuddyMoveAndStopAtTheEnd()
{
    // 1.995 opens at 3995. Eight Up presses would pass 4000, but the position stops there and the
    // text reads "2.000"; one Down then gives 3999, "1.999".
    OpenDialog d(StateWithC(1.995f, 0.1f));
    auto* edit = d.Item<QLineEdit>(IDC_EDIT_CX);
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CX)->GetPos(), 3995);
    for (int n = 0; n < 8; ++n)
        QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(d.Item<CUpDownCtrl>(IDC_SPIN_CX)->GetPos(), 4000);
    QCOMPARE(edit->text(), QStringLiteral("2.000"));
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), QStringLiteral("1.999"));
    // Typing goes into the edit, where the arrows left the cursor.
    QTest::keyClick(edit, Qt::Key_Minus);
    QCOMPARE(edit->text(), QStringLiteral("-1.999"));
}

// Held, the arrow's repeats grow with the time held (the control's own
// clock, moved by hand here) and run into the upper end, where they keep
// reporting it; after the release no repeat comes.
void SettingsDlgTest::heldArrowStopsAtTheUpperEnd()
{
    OpenDialog d(StateWithC(1.99f, 0.1f));
    auto* control = d.Item<CUpDownCtrl>(IDC_SPIN_CX);
    qint64 nowMs = 0;
    // With this clock set, nowMs stands for the time held, while the control's timer still paces
    // the repeats.
    control->SetClock([&nowMs] { return nowMs; });
    QCOMPARE(control->GetPos(), 3990);
    QSignalSpy moves(control, &CUpDownCtrl::scrolled);
    const QPoint up(control->width() / 2, 1);
    // The press itself makes the first step, from 3990 to 3991, before any repeat.
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, up);
    QCOMPARE(control->GetBuddy()->text(), QStringLiteral("1.991"));
    // Two seconds held: five steps a repeat.
    nowMs = 2000;
    // moves.wait blocks for at most five seconds until the next scrolled signal; five steps from
    // 3991 give 3996.
    QVERIFY2(moves.wait(5000), "no repeat while the arrow was held");
    QCOMPARE(control->GetPos(), 3996);
    QCOMPARE(control->GetBuddy()->text(), QStringLiteral("1.996"));
    // Five seconds: twenty steps, stopped by the end of the range.
    nowMs = 5000;
    QVERIFY2(moves.wait(5000), "no repeat after five seconds held");
    // Twenty steps from 3996 would reach 4016; the end of the range stops the position at 4000.
    QCOMPARE(control->GetPos(), 4000);
    QCOMPARE(control->GetBuddy()->text(), QStringLiteral("2.000"));
    QVERIFY2(moves.wait(5000), "no repeat at the end of the range");
    // At the end a repeat still comes, as a kThumbPosition move that reports 4000.
    QCOMPARE(moves.last().at(0).toInt(), CUpDownCtrl::kThumbPosition);
    QCOMPARE(moves.last().at(1).toInt(), 4000);
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, up);
    QCOMPARE(moves.last().at(0).toInt(), CUpDownCtrl::kEndScroll);
    // The signal count after the release; it must not grow while the other arrow is held.
    const int count = moves.size();

    // The other arrow held afterwards: its first repeat comes only after
    // the first-repeat delay, later than any repeat of the released arrow
    // would have been due, and timers of one thread fire in the order of
    // their due times. So once it is in, a repeat of the released arrow
    // would have been in too.
    auto* other = d.Item<CUpDownCtrl>(IDC_SPIN_CY);
    QSignalSpy otherMoves(other, &CUpDownCtrl::scrolled);
    const QPoint otherUp(other->width() / 2, 1);
    QTest::mousePress(other, Qt::LeftButton, Qt::NoModifier, otherUp);
    QVERIFY2(otherMoves.wait(5000), "no repeat of the other arrow held");
    QTest::mouseRelease(other, Qt::LeftButton, Qt::NoModifier, otherUp);
    // No repeat of the released arrow arrived, and its position and text are unchanged.
    QCOMPARE(moves.size(), count);
    QCOMPARE(control->GetPos(), 4000);
    QCOMPARE(control->GetBuddy()->text(), QStringLiteral("2.000"));
}

void SettingsDlgTest::trackbarUpdatesOnlyItsOwnLabel_data()
{
    QTest::addColumn<int>("trackbar");
    QTest::addColumn<int>("label");
    QTest::newRow("base 1 red") << IDC_BASE1_R << IDC_BASE1_R_VALUE;
    QTest::newRow("base 1 green") << IDC_BASE1_G << IDC_BASE1_G_VALUE;
    QTest::newRow("base 1 blue") << IDC_BASE1_B << IDC_BASE1_B_VALUE;
    QTest::newRow("base 2 red") << IDC_BASE2_R << IDC_BASE2_R_VALUE;
    QTest::newRow("base 2 green") << IDC_BASE2_G << IDC_BASE2_G_VALUE;
    QTest::newRow("base 2 blue") << IDC_BASE2_B << IDC_BASE2_B_VALUE;
    QTest::newRow("base 3 red") << IDC_BASE3_R << IDC_BASE3_R_VALUE;
    QTest::newRow("base 3 green") << IDC_BASE3_G << IDC_BASE3_G_VALUE;
    QTest::newRow("base 3 blue") << IDC_BASE3_B << IDC_BASE3_B_VALUE;
    QTest::newRow("saturation") << IDC_SATURATION << IDC_SATURATION_VALUE;
}

void SettingsDlgTest::trackbarUpdatesOnlyItsOwnLabel()
{
    QFETCH(int, trackbar);
    QFETCH(int, label);
    OpenDialog d;
    QMap<int, QString> before;
    for (const int id : kValueLabels)
        before[id] = d.Item<QLabel>(id)->text();
    auto* slider = d.Item<QSlider>(trackbar);
    const int start = slider->value();
    // Two Right presses raise the slider by 2 and its label to start + 2, and UpdateData(true)
    // reads the slider without moving it.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(d.Item<QLabel>(label)->text(), QString::number(start + 2));
    for (const int id : kValueLabels) {
        if (id != label)
            QCOMPARE(d.Item<QLabel>(id)->text(), before[id]);
    }
    QVERIFY(d.dialog.UpdateData(true));
    QCOMPARE(d.Item<QSlider>(trackbar)->value(), start + 2);
}

// 300 is more than the trackbar shows: it opens at 255, its label reads 255, and UpdateData(true)
// writes 255 back into the record.
void SettingsDlgTest::trackbarMemberAbove255OpensAt255()
{
    CSettingsDlg dialog;
    vexmira::LoadSettings(vexmira::FractalState(), dialog.Settings());
    dialog.Settings().m_posBase2B = 300;
    dialog.show();
    QCOMPARE(qobject_cast<QSlider*>(dialog.Item(IDC_BASE2_B))->value(), 255);
    QCOMPARE(qobject_cast<QLabel*>(dialog.Item(IDC_BASE2_B_VALUE))->text(), QStringLiteral("255"));
    QVERIFY(dialog.UpdateData(true));
    QCOMPARE(dialog.Settings().m_posBase2B, 255);
}

void SettingsDlgTest::radioGroupsCountOnlyTheirButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("presetsChecked");
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("inside");
    // The fresh view's white inside is none of the choices.
    QTest::newRow("preset 4 without the check box") << 1045 << false << 4 << -1;
    // Preset and inside values are the button's zero-based place in its group: 1045 is preset 4,
    // 1048 is preset 7, 1053 is inside 1 and 1056 is inside 4. -1 means no inside button is
    // checked, and the rows that click an inside button keep preset 0.
    QTest::newRow("preset 4 with the check box") << 1045 << true << 4 << -1;
    QTest::newRow("last preset") << 1048 << true << 7 << -1;
    QTest::newRow("inside Azul") << 1056 << false << 0 << 4;
    QTest::newRow("inside Negro") << 1053 << true << 0 << 1;
}

void SettingsDlgTest::radioGroupsCountOnlyTheirButtons()
{
    QFETCH(int, button);
    QFETCH(bool, presetsChecked);
    QFETCH(int, preset);
    QFETCH(int, inside);
    OpenDialog d;
    QTest::mouseClick(d.Item<QRadioButton>(button), Qt::LeftButton);
    if (presetsChecked)
        QTest::mouseClick(d.Item<QCheckBox>(IDC_PRESETS), Qt::LeftButton);
    QTest::mouseClick(d.Item<QCheckBox>(IDC_ZOOM_RESET), Qt::LeftButton);
    // Clicking a check box inside a radio group leaves the group's choice.
    QVERIFY(d.Item<QRadioButton>(button)->isChecked());
    // UpdateData(true) copies the controls into the record, which r then reads.
    QVERIFY(d.dialog.UpdateData(true));
    const vexmira::SettingsRecord& r = d.dialog.Settings();
    QCOMPARE(r.m_nPreset, preset);
    QCOMPARE(r.m_nInsideChoice, inside);
    QCOMPARE(r.m_bPresets, presetsChecked ? 1 : 0);
    QCOMPARE(r.m_bZoomReset, 1);
    // The other groups keep their own choice.
    QCOMPARE(r.m_nResolution, 0);
    QCOMPARE(r.m_nColorsChoice, 0);
}

void SettingsDlgTest::unknownRadioMemberLeavesTheGroupUnchecked()
{
    CSettingsDlg dialog;
    vexmira::FractalState state;
    // Width 700 matches none of the three resolution buttons, and inside choice 7 lies past the
    // five inside buttons, so both groups open unchecked and read back as -1; clicking
    // IDC_RES_1024 afterwards reads as 2.
    state.m_nWidth = 700;  // no grid choice matches
    vexmira::LoadSettings(state, dialog.Settings());
    dialog.Settings().m_nInsideChoice = 7;
    dialog.show();
    for (const int id : {IDC_RES_640, IDC_RES_800, IDC_RES_1024, 1052, 1053, 1054, 1055, 1056})
        QVERIFY(!qobject_cast<QRadioButton*>(dialog.Item(id))->isChecked());
    QVERIFY(dialog.UpdateData(true));
    QCOMPARE(dialog.Settings().m_nResolution, -1);
    QCOMPARE(dialog.Settings().m_nInsideChoice, -1);
    QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_RES_1024)), Qt::LeftButton);
    QVERIFY(dialog.UpdateData(true));
    QCOMPARE(dialog.Settings().m_nResolution, 2);
}

// The edits show six digits, but an OK that finds them as they opened keeps
// C exactly.
void SettingsDlgTest::untouchedOkKeepsCExactly()
{
    OpenDialog d(StateWithC(0.36f, 0.8660254f));
    // The edit shows six significant digits, "0.866025", which would read back as a different
    // float than 0.8660254f; the untouched OK keeps the stored value and leaves TypedCy empty.
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_CY)->text(), QStringLiteral("0.866025"));
    QTest::mouseClick(d.Item<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(d.dialog.Settings().m_fCx, 0.36f);
    QCOMPARE(d.dialog.Settings().m_fCy, 0.8660254f);
    QVERIFY(d.dialog.TypedCy().empty());
    QCOMPARE(d.dialog.Settings().m_fModulus, 1.0f);
    QCOMPARE(d.dialog.Settings().m_posBase1R, 128);
}

void SettingsDlgTest::notANumberCyFailsOkUntilItsArrowIsClicked()
{
    MessageCatcher messages;
    // The NaN Cy still fills the edit with some text, but OK cannot read that text.
    OpenDialog d(StateWithC(0.36f, kNaN));
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    auto* cy = d.Item<QLineEdit>(IDC_EDIT_CY);
    QVERIFY(!cy->text().isEmpty());
    // Changes made before OK: the members before Cy take them, the rest not.
    QTest::mouseClick(d.Item<QRadioButton>(IDC_RES_800), Qt::LeftButton);
    ClickArrow(d.Item<CUpDownCtrl>(IDC_SPIN_CX), Arrow::Up);
    QTest::mouseClick(d.Item<QCheckBox>(IDC_FIX), Qt::LeftButton);
    QTest::keyClick(d.Item<QSlider>(IDC_BASE1_R), Qt::Key_Right);
    // Of the four changes, the resolution (800, read as 1) and Cx (0.36 up one step, 0.361) come
    // before Cy and reach the record; Arreglar and the base 1 red trackbar come after it and do
    // not.
    QTest::mouseClick(d.Item<QPushButton>(IDOK), Qt::LeftButton);

    QCOMPARE(messages.texts, QStringList{QStringLiteral("Introduzca un número.")});
    QCOMPARE(messages.parents.first(), &d.dialog);
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
    // The refusal shows one message over the dialog, keeps the dialog open and rejected, and moves
    // focus to Cy with all its text selected; QTRY_COMPARE waits for that focus move.
    QTRY_COMPARE(QApplication::focusWidget(), cy);
    QCOMPARE(cy->selectedText(), cy->text());
    const vexmira::SettingsRecord& r = d.dialog.Settings();
    QCOMPARE(r.m_nResolution, 1);
    QCOMPARE(r.m_fCx, 0.361f);
    QCOMPARE(r.m_fModulus, 1.0f);
    QVERIFY(std::isnan(r.m_fCy));
    QCOMPARE(r.m_bFix, 0);
    QCOMPARE(r.m_posBase1R, 128);

    // One Up from the centre position 2000 writes "0.001". The second OK then passes, adds no
    // message, closes the dialog and this time applies Arreglar and the trackbar (128 to 129). r
    // is a reference, so it shows the record after the second OK.
    ClickArrow(d.Item<CUpDownCtrl>(IDC_SPIN_CY), Arrow::Up);
    QCOMPARE(cy->text(), QStringLiteral("0.001"));
    QTest::mouseClick(d.Item<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(r.m_fCy, 0.001f);
    QCOMPARE(r.m_bFix, 1);
    QCOMPARE(r.m_posBase1R, 129);
}

void SettingsDlgTest::cancelAfterAFailedOkAppliesNothing()
{
    MessageCatcher messages;
    vexmira::FractalState state = StateWithC(0.36f, kNaN);
    // Inside the modal dialog the first OK fails on the NaN Cy but has already put resolution 2
    // into the record; Cancel then closes the dialog.
    ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_RES_1024)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(IDOK)), Qt::LeftButton);
        QCOMPARE(dialog.Settings().m_nResolution, 2);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(IDCANCEL)), Qt::LeftButton);
    });
    // Cancel makes RunSettingsDialog return false, and the state keeps width 640, the NaN Cy and
    // the white inside: the record's change never reaches the state.
    QVERIFY(!RunSettingsDialog(state, nullptr));
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(state.m_nWidth, 640);
    QVERIFY(std::isnan(state.m_cy));
    QCOMPARE(state.m_inside, (vexmira::Rgb{255, 255, 255}));
}

void SettingsDlgTest::runSettingsDialogAppliesOnlyOnOk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << true;
    QTest::newRow("Esc is Cancel") << int(Qt::Key_Escape) << false;
}

void SettingsDlgTest::runSettingsDialogAppliesOnlyOnOk()
{
    QFETCH(int, key);
    QFETCH(bool, accepted);
    // The owner window is shown so the test can check that the dialog takes it as its parent.
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    vexmira::FractalState state;
    QWidget* parentSeen = nullptr;
    ModalDialogDriver<CSettingsDlg> driver([&](CSettingsDlg& dialog) {
        parentSeen = dialog.parentWidget();
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_COLORS_511)), Qt::LeftButton);
        // Return reaches the default OK button and Escape cancels; the 511 colours picked just
        // before reach the state only in the first case.
        QTest::keyClick(&dialog, Qt::Key(key));
    });
    QCOMPARE(RunSettingsDialog(state, &owner), accepted);
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(parentSeen, &owner);
    QCOMPARE(state.m_nColors, accepted ? 511 : 256);
    QCOMPARE(state.m_inside, (vexmira::Rgb{255, 255, 255}));
}

void SettingsDlgTest::typedCIsReadWithEveryDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("cx");
    QTest::newRow("short") << QStringLiteral("-0.8") << true << -0.8f;
    QTest::newRow("blanks around") << QStringLiteral("  0.25 ") << true << 0.25f;
    // Forty digits are accepted and stored as the nearest float, and an exponent reads as a
    // number. Two points, a word, a value past the float range and an empty edit are all refused
    // and leave Cx at 0.36.
    QTest::newRow("forty digits") << QStringLiteral("-0.7436438870371587522196767681514803731640") << true
                                  << -0.74364388703715875f;
    QTest::newRow("exponent") << QStringLiteral("1.5e-3") << true << 0.0015f;
    QTest::newRow("word") << QStringLiteral("abc") << false << 0.36f;
    QTest::newRow("two points") << QStringLiteral("0.1.2") << false << 0.36f;
    QTest::newRow("beyond a float") << QStringLiteral("1e60") << false << 0.36f;
    QTest::newRow("empty") << QString() << false << 0.36f;
}

// Cx typed like Pegar reads numbers: every digit kept for the deep C, the
// float its nearest; other text gets the dialog's refusal and changes
// nothing. |C| follows the typing.
void SettingsDlgTest::typedCIsReadWithEveryDigit()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(float, cx);
    MessageCatcher messages;
    OpenDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    auto* edit = d.Item<QLineEdit>(IDC_EDIT_CX);
    edit->setFocus();
    // Selecting all makes the typed text replace the old value; the empty row clears the edit with
    // Delete, because typing an empty string would change nothing.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    if (accepted) {
        // While the typed text reads as a number, |C| is rewritten at once to hypot(Cx, 0.1) in
        // the dialog's number format; for -0.8 that is about 0.806.
        const double modulus = std::hypot(static_cast<double>(cx), 0.1);
        QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_MODULUS)->text(),
                 QString::fromStdString(vexmira::FloatToDialogText(static_cast<float>(modulus))));
    }
    QTest::mouseClick(d.Item<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(d.dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(messages.texts, accepted ? QStringList() : QStringList{QStringLiteral("Introduzca un número.")});
    QCOMPARE(d.dialog.Settings().m_fCx, cx);
    // On acceptance the dialog keeps the typed text itself, with blanks trimmed, so every digit is
    // kept; on refusal focus stays in the edit.
    if (accepted)
        QCOMPARE(QString::fromStdString(d.dialog.TypedCx()), text.trimmed());
    else
        QCOMPARE(QApplication::focusWidget(), edit);
    // Closes the dialog that a refused OK left open.
    d.dialog.reject();
}

// On every kind of state, an OK with nothing touched gives the state back
// bit for bit: inside colour, palette and C included.
void SettingsDlgTest::untouchedOkChangesNothing()
{
    // State 0 is the default. State 1 has its own inside colour and a Cx with more digits than the
    // edit shows. State 2 has a palette entry set by hand and inside choice 3 with its matching
    // colour.
    vexmira::FractalState states[3];
    states[1].m_inside = vexmira::Rgb{10, 20, 30};
    states[1].m_cx = 0.123456789f;
    states[2].m_palette[7] = vexmira::Rgb{1, 2, 3};  // a palette from elsewhere
    states[2].m_nInside = 3;
    states[2].m_inside = vexmira::kInsideColours[3];
    for (vexmira::FractalState& state : states) {
        const vexmira::FractalState before = state;
        // A new driver for each state; its callback only presses OK.
        ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(IDOK)), Qt::LeftButton);
        });
        QVERIFY(RunSettingsDialog(state, nullptr));
        QVERIFY(SameView(state, before));
    }
}

// Picking an inside colour shows it and applies it; touching a trackbar
// rebuilds the palette even when it ends where it began.
void SettingsDlgTest::insideColourAndPaletteChangeOnlyWhenPicked()
{
    vexmira::FractalState state;
    state.m_palette[7] = vexmira::Rgb{1, 2, 3};
    ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
        // IDC_INSIDE_FIRST + 2 is the third inside button; its swatch turns (150, 0, 0), and OK
        // applies it as choice 2.
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_INSIDE_FIRST + 2)), Qt::LeftButton);
        QCOMPARE(qobject_cast<QLabel*>(dialog.Item(IDC_INSIDE_SWATCH))->palette().color(QPalette::Window),
                 QColor(150, 0, 0));
        auto* slider = qobject_cast<QSlider*>(dialog.Item(IDC_BASE2_R));
        // Right then Left returns the trackbar to where it started, yet OK still rebuilds the
        // palette and overwrites the hand-set entry 7 with the default's.
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(IDOK)), Qt::LeftButton);
    });
    QVERIFY(RunSettingsDialog(state, nullptr));
    QCOMPARE(state.m_inside, (vexmira::Rgb{150, 0, 0}));
    QCOMPARE(state.m_nInside, 2);
    QCOMPARE(state.m_palette[7], vexmira::FractalState().m_palette[7]);
}

void SettingsDlgTest::everyGroupEditedAppliesOnlyOnOk_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("OK") << IDOK;
    QTest::newRow("Cancel") << IDCANCEL;
}

// Edits in every group, on a zoomed view: OK applies each of them, Cancel
// leaves the state as it was, and the dialog opened again shows the state
// instead of the dropped edits.
void SettingsDlgTest::everyGroupEditedAppliesOnlyOnOk()
{
    QFETCH(int, button);
    // A zoomed view: the bounds differ from the defaults, so the zoom-reset box has something to
    // undo.
    vexmira::FractalState state;
    state.m_xMin = -0.5f;
    state.m_xMax = 0.7f;
    state.m_yMin = -0.2f;
    state.m_yMax = 0.6f;
    const vexmira::FractalState before = state;
    // The record as the dialog first opens, kept for comparison with a reopening after Cancel.
    vexmira::SettingsRecord opened;
    vexmira::LoadSettings(state, opened);

    ModalDialogDriver<CSettingsDlg> driver([&](CSettingsDlg& dialog) {
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_RES_1024)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QCheckBox*>(dialog.Item(IDC_ZOOM_RESET)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_COLORS_511)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QRadioButton*>(dialog.Item(IDC_INSIDE_FIRST + 3)), Qt::LeftButton);
        // One step down from 0.36 gives 0.359, and the trackbar step gives base 1 red 129.
        ClickArrow(qobject_cast<CUpDownCtrl*>(dialog.Item(IDC_SPIN_CX)), Arrow::Down);
        QTest::keyClick(qobject_cast<QSlider*>(dialog.Item(IDC_BASE1_R)), Qt::Key_Right);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(button)), Qt::LeftButton);
    });
    QCOMPARE(RunSettingsDialog(state, nullptr), button == IDOK);
    QCOMPARE(driver.Shown(), 1);

    const bool applied = button == IDOK;
    // On OK each edit reaches the state: width 1024, bounds back to the defaults, 511 colours,
    // inside choice 3, Cx 0.359, base 1 (129, 0, 0), and a new inside colour and palette. On
    // Cancel each field equals its value from before.
    QCOMPARE(state.m_nWidth, applied ? 1024 : before.m_nWidth);
    QCOMPARE(state.m_xMin, applied ? vexmira::kDefaultXMin : before.m_xMin);
    QCOMPARE(state.m_yMax, applied ? vexmira::kDefaultYMax : before.m_yMax);
    QCOMPARE(state.m_nColors, applied ? 511 : before.m_nColors);
    QCOMPARE(state.m_nInside, applied ? 3 : before.m_nInside);
    QCOMPARE(state.m_cx, applied ? 0.359f : before.m_cx);
    QCOMPARE(state.m_base1, applied ? (vexmira::Rgb{129, 0, 0}) : before.m_base1);
    QCOMPARE(state.m_inside == before.m_inside, !applied);
    QCOMPARE(state.m_palette[1] == before.m_palette[1], !applied);

    if (!applied) {
        vexmira::SettingsRecord reopened;
        vexmira::LoadSettings(state, reopened);
        // memcmp compares the two records byte for byte, so reloading from the state after Cancel
        // must give exactly the record that first opened.
        QVERIFY2(std::memcmp(&reopened, &opened, sizeof opened) == 0,
                 "reopened after Cancel, the dialog must show the state, not the dropped edits");
    }
}

void SettingsDlgTest::mnemonicsReachTheirControls()
{
    OpenDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    // Alt with a mnemonic letter moves focus to its control: Alt+A focuses and ticks Arreglar,
    // Alt+C goes to the Cx edit, Alt+R to the first resolution button, and Alt+8 checks
    // IDC_RES_800. QTRY_VERIFY polls until the check shows.
    QTest::keyClick(&d.dialog, Qt::Key_A, Qt::AltModifier);
    QVERIFY(d.Item<QCheckBox>(IDC_FIX)->hasFocus());
    QTRY_VERIFY(d.Item<QCheckBox>(IDC_FIX)->isChecked());
    QTest::keyClick(&d.dialog, Qt::Key_C, Qt::AltModifier);
    QVERIFY(d.Item<QLineEdit>(IDC_EDIT_CX)->hasFocus());
    QTest::keyClick(&d.dialog, Qt::Key_R, Qt::AltModifier);
    QVERIFY(d.Item<QRadioButton>(IDC_RES_640)->hasFocus());
    QTest::keyClick(&d.dialog, Qt::Key_8, Qt::AltModifier);
    QTRY_VERIFY(d.Item<QRadioButton>(IDC_RES_800)->isChecked());
}

void SettingsDlgTest::modulusBelowCxIsRefused_data()
{
    QTest::addColumn<float>("cx");
    QTest::addColumn<QString>("modulus");
    QTest::addColumn<bool>("fix");
    QTest::addColumn<bool>("refused");
    // Each row gives Cx, the |C| text, Arreglar, and whether OK refuses. The check compares |C|
    // with the size of Cx: 0.799 against -0.8 is refused, 0.500 against 0.5 passes (Cy is then 0),
    // and with Arreglar unticked no check is made.
    QTest::newRow("|C| below Cx") << 0.8f << QStringLiteral("0.500") << true << true;
    QTest::newRow("|C| below a negative Cx") << -0.8f << QStringLiteral("0.799") << true << true;
    QTest::newRow("|C| equal to Cx: Cy is 0") << 0.5f << QStringLiteral("0.500") << true << false;
    QTest::newRow("Arreglar not ticked") << 0.8f << QStringLiteral("0.500") << false << false;
}

// OK with "Arreglar" and |C| < |Cx| shows the message over the dialog, keeps
// it open and puts the focus on |C| with its text selected.
void SettingsDlgTest::modulusBelowCxIsRefused()
{
    QFETCH(float, cx);
    QFETCH(QString, modulus);
    QFETCH(bool, fix);
    QFETCH(bool, refused);
    MessageCatcher messages;
    OpenDialog d(StateWithC(cx, 0.1f));
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    // The |C| edit is read-only to the user, so setText writes it directly instead of stepping the
    // arrows.
    d.Item<QCheckBox>(IDC_FIX)->setChecked(fix);
    d.Item<QLineEdit>(IDC_EDIT_MODULUS)->setText(modulus);
    QTest::mouseClick(d.Item<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(d.dialog.isVisible(), refused);
    // Accepted: the dialog has closed with no message, and nothing more needs checking.
    if (!refused) {
        QVERIFY(messages.texts.isEmpty());
        return;
    }
    QCOMPARE(messages.texts, QStringList{QStringLiteral("El módulo |C| no puede ser menor que |Cx|.")});
    QCOMPARE(messages.parents, QList<QWidget*>{&d.dialog});
    auto* edit = d.Item<QLineEdit>(IDC_EDIT_MODULUS);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), modulus);
    // The cursor at 0 keeps the start of the selected text in view.
    QCOMPARE(edit->cursorPosition(), 0);
}

void SettingsDlgTest::refusedModulusAppliesNothing()
{
    MessageCatcher messages;
    vexmira::FractalState state = StateWithC(0.8f, 0.1f);
    // Calling accept() directly runs the same check, so the dialog stays visible; reject() then
    // closes it, and neither Cx, Cy nor the 511 colours reach the state.
    ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
        qobject_cast<QCheckBox*>(dialog.Item(IDC_FIX))->setChecked(true);
        qobject_cast<QLineEdit*>(dialog.Item(IDC_EDIT_MODULUS))->setText(QStringLiteral("0.500"));
        qobject_cast<QRadioButton*>(dialog.Item(IDC_COLORS_511))->click();
        dialog.accept();
        QVERIFY(dialog.isVisible());
        dialog.reject();
    });
    QVERIFY(!RunSettingsDialog(state, nullptr));
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(state.m_cx, 0.8f);
    QCOMPARE(state.m_cy, 0.1f);
    QCOMPARE(state.m_nColors, 256);
}

// "0.866025" in the narrow Cy edit must not read as "866025".
void SettingsDlgTest::editsShowTheStartOfTheirText()
{
    OpenDialog d(StateWithC(-1.999f, 0.8660254f));
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    auto* cy = d.Item<QLineEdit>(IDC_EDIT_CY);
    QCOMPARE(cy->text(), QStringLiteral("0.866025"));
    // Guards the premise: if the text fitted the edit, the cursor checks below would prove
    // nothing.
    QVERIFY2(cy->fontMetrics().horizontalAdvance(cy->text()) > cy->contentsRect().width(),
             "the text must be wider than the edit for this case to mean anything");
    QCOMPARE(cy->cursorPosition(), 0);
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_CX)->cursorPosition(), 0);

    // -1.999 opens at position 2; one Down gives 1, whose text is again "-1.999", and the rewrite
    // keeps the cursor at 0.
    ClickArrow(d.Item<CUpDownCtrl>(IDC_SPIN_CX), Arrow::Down);
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_CX)->text(), QStringLiteral("-1.999"));
    QCOMPARE(d.Item<QLineEdit>(IDC_EDIT_CX)->cursorPosition(), 0);

    // Tabbing in selects the text and keeps its start in sight.
    d.Item<QLineEdit>(IDC_EDIT_CX)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cy);
    QCOMPARE(cy->cursorPosition(), 0);
    QCOMPARE(cy->selectedText(), cy->text());
}

void SettingsDlgTest::arrowKeysMoveThroughRadioGroups_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // By the row names, the resolution group is 1004–1006, the colours 1038–1039, the presets
    // 1041–1048 and the inside choices 1052–1056. Right acts as Down and Left as Up, while Home
    // and End jump to the ends of the group. Moves wrap within the group, skip the check boxes and
    // the trackbar, and can reach buttons without a tab stop.
    QTest::newRow("640x480 Right: next in template order") << 1004 << int(Qt::Key_Right) << 1005;
    QTest::newRow("640x480 Down") << 1004 << int(Qt::Key_Down) << 1005;
    QTest::newRow("1024x768 Down wraps to 640x480") << 1006 << int(Qt::Key_Down) << 1004;
    QTest::newRow("640x480 Up wraps to 1024x768") << 1004 << int(Qt::Key_Up) << 1006;
    QTest::newRow("256 Down") << 1038 << int(Qt::Key_Down) << 1039;
    QTest::newRow("511 Down wraps to 256") << 1039 << int(Qt::Key_Down) << 1038;
    QTest::newRow("256 Up wraps to 511") << 1038 << int(Qt::Key_Up) << 1039;
    QTest::newRow("preset End") << 1041 << int(Qt::Key_End) << 1048;
    QTest::newRow("preset Home") << 1045 << int(Qt::Key_Home) << 1041;
    QTest::newRow("last preset Right wraps past the check boxes") << 1048 << int(Qt::Key_Right) << 1041;
    QTest::newRow("first preset Left wraps") << 1041 << int(Qt::Key_Left) << 1048;
    QTest::newRow("Azul Down wraps past the trackbar") << 1056 << int(Qt::Key_Down) << 1052;
    QTest::newRow("Rojo Down reaches Verde, no tab stop") << 1054 << int(Qt::Key_Down) << 1055;
}

// As in a classic dialog the arrows move through the group in template
// order, wrap around, and check the button they reach.
void SettingsDlgTest::arrowKeysMoveThroughRadioGroups()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    OpenDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    auto* start = d.Item<QRadioButton>(from);
    // click() checks the start button, and setFocus with TabFocusReason gives it focus as keyboard
    // navigation would.
    start->click();
    start->setFocus(Qt::TabFocusReason);
    // The key must move focus to the target, check it and uncheck the start button.
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), d.Item<QRadioButton>(to));
    QVERIFY(d.Item<QRadioButton>(to)->isChecked());
    QVERIFY(!start->isChecked());
}

// Tab visits exactly the controls with the tab flag, in template order, and
// comes back round to the first.
void SettingsDlgTest::tabStopsFollowTheTemplateFlags()
{
    OpenDialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    const DialogTemplate& t = *FindDialogTemplate(IDD_SETTINGS);
    QList<QWidget*> expected;
    for (const DialogControlTemplate& c : t.controls) {
        if (c.tabStop)
            expected << d.dialog.Item(c.id);
    }
    expected.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited{QApplication::focusWidget()};
    // Tab is pressed once per tab stop, so visited ends one step past the last stop, and that step
    // must land on the first stop again.
    for (int n = 1; n < expected.size() + 1; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited.mid(0, expected.size()), expected);
    QCOMPARE(visited.last(), expected.first());
}

QTEST_MAIN(SettingsDlgTest)
#include "tst_settings_dlg.moc"
