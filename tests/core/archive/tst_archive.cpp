/*
 * Gathers the archive test classes into one program under a QGuiApplication; a new class needs
 * both its include and its place in the list.
 */
#include "TestMain.h"

#include "ArchivePatternTest.h"
#include "ArchiveRetentionTest.h"
#include "ArchiveSettingsTest.h"
#include "LimitedRangeTest.h"
#include "PictureArchiveTest.h"
#include "TimeLapseEncoderTest.h"
#include "TimeLapseFramesTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, ArchivePatternTest, PictureArchiveTest, ArchiveRetentionTest,
    ArchiveSettingsTest, TimeLapseEncoderTest, TimeLapseFramesTest, LimitedRangeTest)
