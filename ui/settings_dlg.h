#ifndef VEXMIRA_UI_SETTINGS_DLG_H
#define VEXMIRA_UI_SETTINGS_DLG_H

#include <string>

#include <QDialog>
#include <QString>

#include "app/dialog_template_builder.h"
#include "engine/core/settings_record.h"

class QLineEdit;
class QSlider;

namespace vexmira {
struct FractalState;
struct ExplorerView;
}  // namespace vexmira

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

    // The Cx and Cy the user typed, every digit as typed, after an OK that
    // read them; empty for an edit left as it opened or set by its arrows.
    const std::string& TypedCx() const { return m_typedCx; }
    const std::string& TypedCy() const { return m_typedCy; }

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
    bool ExchangeCText(DataExchange& dx, int id, float& member, std::string& typed);
    void OnCEdited();
    void ShowInsideColour(std::int32_t rgb);

    vexmira::SettingsRecord m_settings;
    CDialogTemplateBuilder m_items;
    bool m_bInitialised = false;
    // The texts the Cx and Cy edits opened with: an OK that finds them
    // unchanged keeps C exactly as it was.
    QString m_openedCx;
    QString m_openedCy;
    std::string m_typedCx;
    std::string m_typedCy;
};

// Right click in the view: a dialog owned by the owner's window, filled from
// state, run modally, and on OK written back into state. Returns whether OK
// ended it; only then must the caller repaint.
bool RunSettingsDialog(vexmira::FractalState& state, QWidget* owner);
// The same for the view: a C typed with more digits than a float holds
// becomes the deep C when the view is deep.
bool RunSettingsDialog(vexmira::ExplorerView& view, QWidget* owner);

#endif
