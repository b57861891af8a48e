/*
 * Runs the settings dialog. Its controls come from a dialog template, are filled from a
 * SettingsRecord when the dialog is first shown, and are written back to the record on OK. Spin
 * arrows write scaled text into their buddy edits, sliders show their positions in labels, and
 * typing a C value updates |C|. Each DoDataExchange call moves fields in one direction only; a
 * save stops at the first edit that will not parse and selects its text. The RunSettingsDialog
 * functions load state, run the dialog modally and apply the record only when it is accepted.
 */
#include "settings_dlg.h"

#include <cmath>

#include <QAbstractButton>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/show_message.h"
#include "app/up_down_ctrl.h"
#include "engine/core/dialog_number_text.h"
#include "engine/core/fractal_state.h"
#include "engine/explorer/explorer_view.h"
#include "engine/view/plane.h"
#include "res/resource_ids.h"

namespace {

using vexmira::SettingsRecord;

// Ties a slider's control id to the record field it edits and to the label that shows its
// position.
struct TrackbarBinding {
    int trackbar;
    std::int32_t SettingsRecord::*member;
    int valueLabel;
};

// The order of both the opening and the read on OK.
constexpr TrackbarBinding kTrackbars[] = {
    {IDC_BASE1_R, &SettingsRecord::m_posBase1R, IDC_BASE1_R_VALUE},
    {IDC_BASE1_B, &SettingsRecord::m_posBase1B, IDC_BASE1_B_VALUE},
    {IDC_BASE2_R, &SettingsRecord::m_posBase2R, IDC_BASE2_R_VALUE},
    {IDC_BASE2_G, &SettingsRecord::m_posBase2G, IDC_BASE2_G_VALUE},
    {IDC_BASE3_G, &SettingsRecord::m_posBase3G, IDC_BASE3_G_VALUE},
    {IDC_BASE3_B, &SettingsRecord::m_posBase3B, IDC_BASE3_B_VALUE},
    {IDC_BASE1_G, &SettingsRecord::m_posBase1G, IDC_BASE1_G_VALUE},
    {IDC_BASE2_B, &SettingsRecord::m_posBase2B, IDC_BASE2_B_VALUE},
    {IDC_BASE3_R, &SettingsRecord::m_posBase3R, IDC_BASE3_R_VALUE},
    {IDC_SATURATION, &SettingsRecord::m_posSaturation, IDC_SATURATION_VALUE},
};

// Every slider covers 0..255; QSlider clamps a record value outside that range on load.
constexpr int kTrackbarMax = 255;

const DialogTemplate& SettingsTemplate()
{
    // The lookup is dereferenced directly, so the IDD_SETTINGS template has to exist.
    return *FindDialogTemplate(IDD_SETTINGS);
}

// A typed C as Pegar reads numbers: every digit of a decimal number, blanks
// around it ignored; nothing for other text or a number beyond a float.
std::optional<float> TypedNumber(const QString& text, std::string& digits)
{
    // digits receives the trimmed text even when parsing fails; a non-empty result from
    // CheckDecimal means the text is refused.
    digits = text.trimmed().toStdString();
    if (!vexmira::CheckDecimal(digits).empty())
        return std::nullopt;
    const auto value = static_cast<float>(vexmira::NearestDouble(digits));
    // A value beyond float range becomes infinite after the cast and is refused.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

// m_items builds the controls from the template with this dialog as their parent; every ItemAs
// lookup depends on it.
CSettingsDlg::CSettingsDlg(QWidget* parent) : QDialog(parent), m_items(*this, SettingsTemplate())
{
    for (const int id : {IDC_SPIN_CX, IDC_SPIN_CY, IDC_SPIN_MODULUS}) {
        auto* upDown = m_items.ItemAs<CUpDownCtrl>(id);
        connect(upDown, &CUpDownCtrl::scrolled, this,
                [this, upDown](int code, int position) { OnVScroll(code, position, upDown); });
    }
    for (const TrackbarBinding& binding : kTrackbars) {
        auto* slider = m_items.ItemAs<QSlider>(binding.trackbar);
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnHScroll(slider); });
    }
    // The trackbars' own moves and the palette sizes picked by the user (the
    // opening's values are set quietly) ask OK to build the palette again.
    for (const TrackbarBinding& binding : kTrackbars) {
        // A second connection on the same signal, so every move both updates the label and marks
        // the palette touched.
        connect(m_items.ItemAs<QSlider>(binding.trackbar), &QSlider::valueChanged, this,
                [this] { m_settings.m_bPaletteTouched = 1; });
    }
    for (QRadioButton* radio : m_items.RadioGroup(IDC_COLORS_256))
        connect(radio, &QAbstractButton::clicked, this, [this] { m_settings.m_bPaletteTouched = 1; });
    const std::vector<QRadioButton*> inside = m_items.RadioGroup(IDC_INSIDE_FIRST);
    // Only as many buttons as there are colours are wired up; a click packs the colour as
    // 0xRRGGBB, so (255, 128, 0) gives 0xFF8000.
    for (std::size_t n = 0; n < inside.size() && n < vexmira::kInsideColours.size(); ++n) {
        connect(inside[n], &QAbstractButton::clicked, this, [this, n] {
            const vexmira::Rgb c = vexmira::kInsideColours[n];
            ShowInsideColour((c.r << 16) | (c.g << 8) | c.b);
        });
    }
    // C can be typed; |C| follows what is typed.
    for (const int id : {IDC_EDIT_CX, IDC_EDIT_CY}) {
        auto* edit = m_items.ItemAs<QLineEdit>(id);
        // textEdited fires only for user edits, not for setText, so text written by code does not
        // recompute |C|.
        edit->setReadOnly(false);
        connect(edit, &QLineEdit::textEdited, this, &CSettingsDlg::OnCEdited);
    }
    connect(m_items.ItemAs<QPushButton>(IDOK), &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(m_items.ItemAs<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &CSettingsDlg::reject);
}

void CSettingsDlg::setVisible(bool visible)
{
    // The record is filled between construction and showing, so the
    // controls take their values only now.
    if (visible && !m_bInitialised) {
        // The flag also tells ExchangeCText that the opened texts have been recorded.
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CSettingsDlg::OnInitDialog()
{
    const vexmira::UpDownRange centred = vexmira::UpDownRangeOf(vexmira::UpDownScale::Centred);
    const vexmira::UpDownRange modulus = vexmira::UpDownRangeOf(vexmira::UpDownScale::Modulus);
    auto* spinCx = m_items.ItemAs<CUpDownCtrl>(IDC_SPIN_CX);
    spinCx->SetRange(centred.lower, centred.upper);
    spinCx->SetPos(vexmira::UpDownStartPosition(m_settings.m_fSpinCx));
    auto* spinCy = m_items.ItemAs<CUpDownCtrl>(IDC_SPIN_CY);
    spinCy->SetRange(centred.lower, centred.upper);
    spinCy->SetPos(vexmira::UpDownStartPosition(m_settings.m_fSpinCy));
    auto* spinModulus = m_items.ItemAs<CUpDownCtrl>(IDC_SPIN_MODULUS);
    spinModulus->SetRange(modulus.lower, modulus.upper);
    // C's spins start from the record's spin values; the modulus spin always starts at one fixed
    // position.
    spinModulus->SetPos(vexmira::kModulusStartPosition);

    for (const TrackbarBinding& binding : kTrackbars) {
        auto* slider = m_items.ItemAs<QSlider>(binding.trackbar);
        slider->setRange(0, kTrackbarMax);
        {
            // The label is written below from what the slider holds.
            const QSignalBlocker quiet(slider);
            slider->setValue(m_settings.*binding.member);
        }
        m_items.ItemAs<QLabel>(binding.valueLabel)->setText(QString::number(slider->value()));
    }

    // Loading never fails: it writes texts and check states only.
    UpdateData(false);
    // The opened texts are captured after UpdateData has written them, so ExchangeCText can
    // recognise an edit the user has not touched.
    m_openedCx = m_items.ItemAs<QLineEdit>(IDC_EDIT_CX)->text();
    m_openedCy = m_items.ItemAs<QLineEdit>(IDC_EDIT_CY)->text();
    ShowInsideColour(m_settings.m_rgbInside);
}

void CSettingsDlg::ShowInsideColour(std::int32_t rgb)
{
    auto* swatch = m_items.ItemAs<QLabel>(IDC_INSIDE_SWATCH);
    // Unpacks 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
    const QColor colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
    swatch->setToolTip(QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

void CSettingsDlg::OnCEdited()
{
    std::string digits;
    const auto cx = TypedNumber(m_items.ItemAs<QLineEdit>(IDC_EDIT_CX)->text(), digits);
    const auto cy = TypedNumber(m_items.ItemAs<QLineEdit>(IDC_EDIT_CY)->text(), digits);
    // Both edits must parse or the modulus edit keeps its text; digits is only scratch space here.
    if (!cx || !cy)
        return;
    // The modulus is sqrt(cx² + cy²), worked out in double: 3 and 4 give 5.
    const float modulus = static_cast<float>(std::hypot(static_cast<double>(*cx), static_cast<double>(*cy)));
    SetEditText(m_items.ItemAs<QLineEdit>(IDC_EDIT_MODULUS),
                QString::fromStdString(vexmira::FloatToDialogText(modulus)));
}

bool CSettingsDlg::UpdateData(bool save)
{
    DataExchange dx{save};
    if (DoDataExchange(dx))
        return true;
    // On failure, lastControl is the control that failed, because each exchange sets it before
    // parsing.
    if (auto* edit = qobject_cast<QLineEdit*>(dx.lastControl))
        SelectEditText(edit);
    return false;
}

bool CSettingsDlg::DoDataExchange(DataExchange& dx)
{
    // A save runs Cx, then the modulus, then Cy, and stops at the first one that fails, so the
    // checks, radios and sliders after it are not saved.
    ExchangeRadio(dx, IDC_RES_640, m_settings.m_nResolution);
    if (!ExchangeCText(dx, IDC_EDIT_CX, m_settings.m_fCx, m_typedCx))
        return false;
    if (!ExchangeFloatText(dx, IDC_EDIT_MODULUS, m_settings.m_fModulus))
        return false;
    if (!ExchangeCText(dx, IDC_EDIT_CY, m_settings.m_fCy, m_typedCy))
        return false;
    ExchangeCheck(dx, IDC_FIX, m_settings.m_bFix);
    ExchangeRadio(dx, IDC_COLORS_256, m_settings.m_nColorsChoice);
    ExchangeCheck(dx, IDC_PRESETS, m_settings.m_bPresets);
    ExchangeRadio(dx, IDC_PRESET_FIRST, m_settings.m_nPreset);
    ExchangeRadio(dx, IDC_INSIDE_FIRST, m_settings.m_nInsideChoice);
    ExchangeCheck(dx, IDC_ZOOM_RESET, m_settings.m_bZoomReset);
    if (dx.save) {
        for (const TrackbarBinding& binding : kTrackbars)
            m_settings.*binding.member = m_items.ItemAs<QSlider>(binding.trackbar)->value();
    }
    return true;
}

void CSettingsDlg::ExchangeRadio(DataExchange& dx, int firstId, std::int32_t& member)
{
    dx.lastControl = m_items.Item(firstId);
    const std::vector<QRadioButton*> group = m_items.RadioGroup(firstId);
    if (!dx.save) {
        CDialogTemplateBuilder::CheckRadio(group, member);
        return;
    }
    // Stays -1 when no button in the group is checked.
    member = -1;
    for (std::size_t n = 0; n < group.size(); ++n) {
        if (group[n]->isChecked())
            member = static_cast<std::int32_t>(n);
    }
}

void CSettingsDlg::ExchangeCheck(DataExchange& dx, int id, std::int32_t& member)
{
    auto* box = m_items.ItemAs<QCheckBox>(id);
    dx.lastControl = box;
    if (dx.save) {
        member = box->isChecked() ? 1 : 0;
        return;
    }
    // A value outside 0..2 loads as 0; a save writes only 0 or 1, so the value 2 does not survive
    // one.
    if (member < 0 || member > 2)
        member = 0;
    // A two-state box shows the indeterminate value 2 as checked.
    box->setChecked(member != 0);
}

bool CSettingsDlg::ExchangeFloatText(DataExchange& dx, int id, float& member)
{
    auto* edit = m_items.ItemAs<QLineEdit>(id);
    dx.lastControl = edit;
    if (!dx.save) {
        const QString text = QString::fromStdString(vexmira::FloatToDialogText(member));
        // The text is rewritten only when it differs, so an unchanged edit is left untouched.
        if (edit->text() != text)
            SetEditText(edit, text);
        return true;
    }
    const std::optional<float> value = vexmira::DialogTextToFloat(edit->text().toStdString());
    if (!value) {
        // On failure the member keeps its old value.
        ShowMessage(this, AFX_IDP_PARSE_REAL);
        return false;
    }
    member = *value;
    return true;
}

// A C edit as it opened keeps the value exactly (the text shows six digits
// only); one the arrows wrote is read as before; typed text is read with
// every digit.
bool CSettingsDlg::ExchangeCText(DataExchange& dx, int id, float& member, std::string& typed)
{
    auto* edit = m_items.ItemAs<QLineEdit>(id);
    // Loading, and any save before the dialog is first shown, take the plain float path.
    if (!dx.save || !m_bInitialised)
        return ExchangeFloatText(dx, id, member);
    dx.lastControl = edit;
    typed.clear();
    const QString opened = id == IDC_EDIT_CX ? m_openedCx : m_openedCy;
    // With the text still as it opened, the member keeps its exact value and typed stays empty;
    // the text is parsed only to confirm it is valid.
    if (edit->text() == opened) {
        if (vexmira::DialogTextToFloat(edit->text().toStdString()))
            return true;
        ShowMessage(this, AFX_IDP_PARSE_REAL);
        return false;
    }
    // Not modified since the arrows last wrote it, because OnVScroll clears the flag; it is read
    // like the modulus.
    if (!edit->isModified())
        return ExchangeFloatText(dx, id, member);
    std::string digits;
    const std::optional<float> value = TypedNumber(edit->text(), digits);
    if (!value) {
        ShowMessage(this, AFX_IDP_PARSE_REAL);
        return false;
    }
    member = *value;
    // typed keeps the trimmed digits, which RunSettingsDialog passes to SetTypedC.
    typed = digits;
    return true;
}

void CSettingsDlg::OnVScroll(int code, int position, QWidget* control)
{
    // The end-of-scroll notification is ignored; only the moves themselves rewrite the buddy's
    // text.
    if (code == CUpDownCtrl::kEndScroll)
        return;
    auto* upDown = qobject_cast<CUpDownCtrl*>(control);
    if (upDown == nullptr || upDown->GetBuddy() == nullptr)
        return;
    vexmira::UpDownScale scale;
    // The scale is chosen by which spin sent the move; any other up-down is ignored.
    if (control == m_items.Item(IDC_SPIN_CX) || control == m_items.Item(IDC_SPIN_CY))
        scale = vexmira::UpDownScale::Centred;
    else if (control == m_items.Item(IDC_SPIN_MODULUS))
        scale = vexmira::UpDownScale::Modulus;
    else
        return;
    SetEditText(upDown->GetBuddy(), QString::fromStdString(vexmira::UpDownText(scale, position)));
    // The arrows' text replaces whatever was typed.
    upDown->GetBuddy()->setModified(false);
}

void CSettingsDlg::OnHScroll(QWidget* control)
{
    for (const TrackbarBinding& binding : kTrackbars) {
        // Finds the binding of the slider that moved and rewrites its label.
        if (control == m_items.Item(binding.trackbar)) {
            const int position = m_items.ItemAs<QSlider>(binding.trackbar)->value();
            m_items.ItemAs<QLabel>(binding.valueLabel)->setText(QString::number(position));
        }
    }
}

bool CSettingsDlg::focusNextPrevChild(bool next)
{
    // Tab order is left to m_items rather than to QDialog's own chain.
    return m_items.FocusNextPrevChild(next);
}

void CSettingsDlg::accept()
{
    if (!UpdateData(true))
        return;
    // "Arreglar" takes Cy as the root of |C|^2 - Cx^2; below |Cx| there is
    // none, and a not-a-number Cy would turn the whole picture one colour.
    if (m_settings.m_bFix == 1 && std::fabs(m_settings.m_fModulus) < std::fabs(m_settings.m_fCx)) {
        ShowMessage(this, IDS_MODULUS_BELOW_CX);
        SelectEditText(m_items.ItemAs<QLineEdit>(IDC_EDIT_MODULUS));
        return;
    }
    QDialog::accept();
}

bool RunSettingsDialog(vexmira::ExplorerView& view, QWidget* owner)
{
    // The parent is the owner's top-level window, or none; the record is loaded before exec, so
    // the dialog's first show fills the controls from it.
    CSettingsDlg dialog(owner != nullptr ? owner->window() : nullptr);
    vexmira::LoadSettings(view.state, dialog.Settings());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The settings are applied and the view settled before the typed digits of C are handed over.
    vexmira::ApplySettings(dialog.Settings(), view.state);
    vexmira::SettleView(view);
    vexmira::SetTypedC(view, dialog.TypedCx(), dialog.TypedCy());
    return true;
}

bool RunSettingsDialog(vexmira::FractalState& state, QWidget* owner)
{
    CSettingsDlg dialog(owner != nullptr ? owner->window() : nullptr);
    vexmira::LoadSettings(state, dialog.Settings());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The same as above but without the view steps: no SettleView and no typed digits.
    vexmira::ApplySettings(dialog.Settings(), state);
    return true;
}
