#pragma once

#include "publish/PublishingOptions.h"

#include <QDialog>

#include <memory>

namespace Ui {
class PublishingDialog;
}

// The publishing choices that have no place in the main window's fixed layout: whether an
// object-storage upload may be read by anybody.
class PublishingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PublishingDialog(const PublishingOptions &options, QWidget *parent = nullptr);
    ~PublishingDialog() override;

    PublishingOptions options() const;

private:
    std::unique_ptr<Ui::PublishingDialog> ui;
    PublishingOptions m_options;
};
