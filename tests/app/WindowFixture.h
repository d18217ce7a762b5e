#pragma once

#include "StatusLogModel.h"
#include "frmMain.h"

#include <QTemporaryDir>

#include <memory>

// A main window over a fresh program folder, with a clock the test sets.
struct WindowFixture
{
    QTemporaryDir folder;
    QDateTime now {QDate(2026, 12, 16), QTime(10, 15, 30)};
    std::unique_ptr<frmMain> window;

    explicit WindowFixture(bool load = true, QStringList arguments = {})
    {
        window = std::make_unique<frmMain>(
            frmMain::Options {folder.path(), std::move(arguments), [this] { return now; }});
        if (load)
            window->Form_Load();
    }

    template<typename T> T *find(const char *name) const
    {
        T *child = window->findChild<T *>(QString::fromLatin1(name));
        Q_ASSERT_X(child, "WindowFixture::find", name);
        return child;
    }

    QStringList log() const
    {
        QStringList lines;
        for (int row = 0; row < window->statusLog().rowCount(); ++row)
            lines << window->statusLog().line(row);
        return lines;
    }
};
