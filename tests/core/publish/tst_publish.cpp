/*
 * Gathers the publish test classes into one program. A new class needs its header here and its
 * name in the VD_TEST_MAIN list.
 */
#include "TestMain.h"

#include "FtpClientTest.h"
#include "OnlinePageAddressTest.h"
#include "S3PutRequestTest.h"
#include "S3UploadTest.h"
#include "SftpTest.h"
#include "SshKnownHostsTest.h"
#include "TestServersTest.h"
#include "UploadJobTest.h"
#include "VideoPublishingTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, OnlinePageAddressTest, S3PutRequestTest, S3UploadTest, FtpClientTest,
    UploadJobTest, SftpTest, SshKnownHostsTest, VideoPublishingTest, TestServersTest)
