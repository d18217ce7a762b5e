#include "TestMain.h"

#include "FtpClientTest.h"
#include "FtpUploadTest.h"
#include "OnlinePageAddressTest.h"
#include "SftpTest.h"
#include "SshKnownHostsTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, OnlinePageAddressTest, FtpClientTest, FtpUploadTest, SftpTest,
    SshKnownHostsTest)
