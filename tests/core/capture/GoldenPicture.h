#pragma once

#include <QImage>
#include <QString>

namespace fixture {

// Compares a drawn picture with the one kept under tests/core/capture/golden/, pixel for
// pixel; empty when they match, else where they first differ. With VUESTREL_WRITE_GOLDEN set
// to a folder, writes the picture there instead, for a change that is meant to alter it.
inline QString comparedWithGolden(const QImage &drawn, const QString &name)
{
    const QString folder = qEnvironmentVariable("VUESTREL_WRITE_GOLDEN");
    if (!folder.isEmpty()) {
        drawn.convertToFormat(QImage::Format_RGB32).save(folder + u'/' + name + ".png");
        return {};
    }
    const QImage golden(QStringLiteral(":/golden/%1.png").arg(name));
    if (golden.isNull())
        return QStringLiteral("no golden picture %1").arg(name);
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = golden.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return QStringLiteral("size differs from the golden picture");
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at (%1, %2)").arg(x).arg(y);
        }
    }
    return {};
}

} // namespace fixture
