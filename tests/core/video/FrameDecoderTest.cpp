#include "FrameDecoderTest.h"

#include <QTest>

void FrameDecoderTest::decodesRawFormatsWithTheirStride()
{
    // 2 × 2 pixels, rows padded to 8 bytes; the padding must not leak into the picture.
    const uchar rgb[] = {255, 0, 0, 0, 255, 0, 99, 99, //
        0, 0, 255, 10, 20, 30, 99, 99};
    const FrameLayout rgbLayout{V4L2_PIX_FMT_RGB24, QSize(2, 2), 8, 16};
    const QImage image = *FrameDecoder::decode(rgb, sizeof rgb, rgbLayout);
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(0, 1), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(1, 1), qRgb(10, 20, 30));

    FrameLayout bgrLayout = rgbLayout;
    bgrLayout.pixelFormat = V4L2_PIX_FMT_BGR24;
    const QImage bgr = *FrameDecoder::decode(rgb, sizeof rgb, bgrLayout);
    QCOMPARE(bgr.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(bgr.pixel(1, 1), qRgb(30, 20, 10));

    // YUYV: white then black in the first row, mid grey twice in the second.
    const uchar yuyv[] = {235, 128, 16, 128, 126, 128, 126, 128};
    const QImage yuv
        = *FrameDecoder::decode(yuyv, sizeof yuyv, {V4L2_PIX_FMT_YUYV, QSize(2, 2), 4, 8});
    QCOMPARE(yuv.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(yuv.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(yuv.pixel(0, 1), qRgb(128, 128, 128));
    // 32 bits, as the live view and the JPEG encoder take them without a conversion
    for (const QImage &decoded : {image, bgr, yuv})
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
}

void FrameDecoderTest::refusesShortAndBrokenFrames_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short RGB") << quint32(V4L2_PIX_FMT_RGB24) << QByteArray(4 * 4 * 3 - 1, 'x');
    QTest::newRow("short YUYV") << quint32(V4L2_PIX_FMT_YUYV) << QByteArray(4 * 4 * 2 - 2, 'x');
    QTest::newRow("broken MJPEG") << quint32(V4L2_PIX_FMT_MJPEG) << QByteArray("\xff\xd8\xff junk");
    QTest::newRow("cut-off MJPEG")
        << quint32(V4L2_PIX_FMT_MJPEG) << jpeg(QSize(4, 4), Qt::red).left(20);
    QTest::newRow("unknown format") << quint32(V4L2_PIX_FMT_GREY) << QByteArray(64, 'x');
}

void FrameDecoderTest::refusesShortAndBrokenFrames()
{
    QFETCH(quint32, format);
    QFETCH(QByteArray, bytes);
    const int bytesPerPixel = format == V4L2_PIX_FMT_YUYV ? 2 : 3;
    const FrameLayout layout{format, QSize(4, 4), 4 * bytesPerPixel, 0};
    QVERIFY(!FrameDecoder::decode(
        reinterpret_cast<const uchar *>(bytes.constData()), std::size_t(bytes.size()), layout));
}

void FrameDecoderTest::decodesMjpeg()
{
    const QByteArray bytes = jpeg(QSize(64, 48), QColor(0, 200, 0));
    const std::optional<QImage> image
        = FrameDecoder::decode(reinterpret_cast<const uchar *>(bytes.constData()),
            std::size_t(bytes.size()), {V4L2_PIX_FMT_MJPEG, QSize(64, 48), 0, 0});
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(64, 48));
    QCOMPARE(image->format(), QImage::Format_RGB32);
    QVERIFY(near(image->pixel(10, 10), QColor(0, 200, 0)));
}
