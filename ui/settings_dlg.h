#ifndef VEXMIRA_UI_SETTINGS_DLG_H
#define VEXMIRA_UI_SETTINGS_DLG_H

#include <QDialog>

#include "app/dialog_template_builder.h"
#include "engine/core/settings_record.h"

class QLineEdit;
class QSlider;

namespace vexmira {
struct FractalState;
}

// The parameters dialog: shows a settings record and, on OK, reads it back
// from the controls. Whoever shows it fills the record first (LoadSettings)
// and applies it only if the dialog was accepted (ApplySettings).
class CSettingsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CSettingsDlg(QWidget* parent = nullptr);

    vexmira::SettingsRecord& Settings() { return m_settings; }
    const vexmira::SettingsRecord& Settings() const { return m_settings; }

    // The widget of control id, for tests and for the exchange.
    QWidget* Item(int id) const { return m_items.Item(id); }

    // Controls -> record (save) or record -> controls. A save stops at the
    // first edit whose text is no number: the message is shown, that edit
    // gets the focus with its text selected, and false comes back.
    bool UpdateData(bool save);

    void setVisible(bool visible) override;

    void accept() override;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    struct DataExchange {
        bool save;
        QWidget* lastControl = nullptr;
    };

    void OnInitDialog();
    bool DoDataExchange(DataExchange& dx);
    void OnVScroll(int code, int position, QWidget* control);
    void OnHScroll(QWidget* control);

    void ExchangeRadio(DataExchange& dx, int firstId, std::int32_t& member);
    void ExchangeCheck(DataExchange& dx, int id, std::int32_t& member);
    bool ExchangeFloatText(DataExchange& dx, int id, float& member);

    vexmira::SettingsRecord m_settings;
    CDialogTemplateBuilder m_items;
    bool m_bInitialised = false;
};

// Right click in the view: a dialog owned by the owner's window, filled from
// state, run modally, and on OK written back into state. Returns whether OK
// ended it; only then must the caller repaint.
bool RunSettingsDialog(vexmira::FractalState& state, QWidget* owner);

#endif
