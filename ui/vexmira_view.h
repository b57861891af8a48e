#ifndef VEXMIRA_UI_VEXMIRA_VIEW_H
#define VEXMIRA_UI_VEXMIRA_VIEW_H

#include <QWidget>

#include "engine/fractal_state.h"
#include "engine/grid_image.h"
#include "engine/grid_renderer.h"

// The window that shows the picture. It owns the fractal state.
class CVexmiraView : public QWidget {
    Q_OBJECT

public:
    explicit CVexmiraView(QWidget* parent = nullptr);

    vexmira::FractalState& State() { return m_state; }
    const vexmira::FractalState& State() const { return m_state; }

public slots:
    // "&Imprimir...": print after the print dialog.
    void OnFilePrint();
    // Print at once, without a dialog, to the named printer (the default
    // printer when the name is empty); used by the command-line requests.
    void OnFilePrintDirect(const QString& printerName = QString());
    // "&Presentación preliminar".
    void OnFilePrintPreview();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    vexmira::FractalState m_state;
    vexmira::GridRenderer m_renderer;
    vexmira::GridImage m_grid;
};

#endif
