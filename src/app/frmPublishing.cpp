/*
 * Puts one publishing choice in a check box and reads it back on request.
 */
#include "frmPublishing.h"
#include "ui_frmPublishing.h"

frmPublishing::frmPublishing(const PublishingOptions &options, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPublishing>())
    , m_options(options)
{
    ui->setupUi(this);
    ui->chkPublic->setChecked(options.publicRead);
}

frmPublishing::~frmPublishing() = default;

PublishingOptions frmPublishing::options() const
{
    // Copied first, so that the fields without a control here come back unchanged.
    PublishingOptions o = m_options;
    o.publicRead = ui->chkPublic->isChecked();
    return o;
}
