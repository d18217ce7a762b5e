#pragma once

#include "publish/PublishingOptions.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmPublishing;
}

// The publishing choices that have no place in the main window's fixed layout: whether an
// object-storage upload may be read by anybody.
class frmPublishing : public QDialog
{
    Q_OBJECT
public:
    explicit frmPublishing(const PublishingOptions &options, QWidget *parent = nullptr);
    ~frmPublishing() override;

    PublishingOptions options() const;

private:
    std::unique_ptr<Ui::frmPublishing> ui;
    PublishingOptions m_options;
};
