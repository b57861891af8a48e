#include "about_box.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog_template_builder.h"
#include "res/dialog_templates.h"
#include "res/licence_notice.h"
#include "res/resource_ids.h"

namespace {

// An icon shows at its own size whatever room its control gives it.
constexpr int kIconSize = 32;

// The copyright and licence notice goes below the template's controls, from
// the icon's left edge to the button's right edge, in two lines of text; the
// box grows by that much.
constexpr int kNoticeX = 11;
constexpr int kNoticeY = 45;
constexpr int kNoticeWidth = 199;
constexpr int kNoticeHeight = 16;
constexpr int kNoticeGrowth = 14;

}  // namespace

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    const DialogTemplate& dialogTemplate = *FindDialogTemplate(IDD_ABOUTBOX);
    const CDialogTemplateBuilder builder(*this, dialogTemplate);
    // Unlike the parameters dialog, the About box has a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            label->resize(label->size().expandedTo(QSize(kIconSize, kIconSize)));
        label->setTextFormat(Qt::PlainText);
    }
    const DialogUnits units = DialogUnits::ForFont(font());
    setFixedSize(width(), units.Y(dialogTemplate.cy + kNoticeGrowth));
    m_pNotice = new QLabel(QLatin1String(kLicenceNotice), this);
    m_pNotice->setTextFormat(Qt::PlainText);
    m_pNotice->setWordWrap(true);
    m_pNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pNotice->setGeometry(units.Rect(kNoticeX, kNoticeY, kNoticeWidth, kNoticeHeight));
    m_pOk = builder.ItemAs<QPushButton>(IDOK);
    m_pOk->setAutoDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    m_pOk->setFocus();
}
