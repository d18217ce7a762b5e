/*
 * Edits one flag of the publishing options. The constructor keeps a copy of what it is given, and
 * options() returns that copy with the check box's state put in, so the other fields pass through
 * unchanged.
 */
#include "PublishingDialog.h"
#include "ui_PublishingDialog.h"

PublishingDialog::PublishingDialog(const PublishingOptions &options, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PublishingDialog>())
    , m_options(options)
{
    ui->setupUi(this);
    ui->chkPublic->setChecked(options.publicRead);
}

PublishingDialog::~PublishingDialog() = default;

PublishingOptions PublishingDialog::options() const
{
    PublishingOptions o = m_options;
    o.publicRead = ui->chkPublic->isChecked();
    return o;
}
