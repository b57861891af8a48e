#include "about_box.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog_template_builder.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace {

// An icon shows at its own size whatever room its control gives it.
constexpr int kIconSize = 32;

}  // namespace

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    const CDialogTemplateBuilder builder(*this, *FindDialogTemplate(IDD_ABOUTBOX));
    // Unlike the parameters dialog, the About box has a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            label->resize(label->size().expandedTo(QSize(kIconSize, kIconSize)));
        label->setTextFormat(Qt::PlainText);
    }
    m_pOk = builder.ItemAs<QPushButton>(IDOK);
    m_pOk->setAutoDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    m_pOk->setFocus();
}
