/*
 * Drives the FTP client against a separate server process and judges it from both ends: by the
 * TransferResult it returns, and by the files and commands found on the server afterwards. A
 * typical test starts the server with options that shape its behaviour, makes a local picture,
 * logs in through connectTo() and uploads through put(). The client keeps its login between calls,
 * so Connect() has to succeed before PutFile() can. The TLS tests share one process-wide variable,
 * SSL_CERT_FILE, which has to be gone again when a test ends.
 */
#include "FtpClientTest.h"

#include "FtpServerProcess.h"
#include "PublishFixtures.h"
#include "publish/ftp/FtpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace PublishFixtures;
using namespace std::chrono_literals;

namespace {

// A macro because QFAIL returns from the function it stands in: inside a helper function it would
// leave the helper alone, and the test would go on without a server.
#define REQUIRE_SERVER(server)                                                                     \
    if (!(server).isRunning())                                                                     \
        QFAIL(qPrintable((server).failure()));

// Logs in with the account the test server knows. The host may carry a scheme and a port; a test
// that needs another user or password sets the client up itself.
TransferResult connectTo(FtpClient &client, const QString &host)
{
    client.HostName(host);
    client.UserName(QString::fromLatin1(FtpServerProcess::user));
    client.UserPassword(QString::fromLatin1(FtpServerProcess::password));
    return client.Connect();
}

// Sets all three names anew on each call, so nothing from an earlier upload carries over. It does
// not log in: without a preceding successful connectTo() the upload fails.
TransferResult put(
    FtpClient &client, const QString &folder, const QString &localFile, const QString &remoteFile)
{
    client.RemoteDirectory(folder);
    client.LocalFile(localFile);
    client.RemoteFile(remoteFile);
    return client.PutFile();
}

// The commands that change files on the server, from all it received.
QStringList changesTo(const QStringList &commands)
{
    // Keeps the order of arrival, since the tests compare whole sequences. Logging in and changing
    // folders leave no trace here, so an empty list means that none of these five verbs was sent.
    QStringList changes;
    for (const QString &command : commands)
        for (const char *verb : {"STOR ", "SITE ", "RNFR ", "RNTO ", "DELE "})
            if (command.startsWith(QLatin1String(verb)))
                changes << command;
    return changes;
}

// Explicit TLS, or not, for one test's server: a certificate for 127.0.0.1 that libcurl
// trusts while this lives.
class Tls
{
public:
    // Has to be created before the server, whose arguments name the certificate files. Being
    // destroyed after it, in reverse order, it also keeps those files in place for as long as the
    // server runs. With `on` false it makes no certificate and leaves the environment alone.
    explicit Tls(bool on)
        : m_on(on)
    {
        if (on && makeCertificate(cert(), key()))
            qputenv("SSL_CERT_FILE", QFile::encodeName(cert()));
    }
    // The variable belongs to the whole process, so a later test would otherwise look for a
    // certificate in a folder that has been deleted.
    ~Tls()
    {
        if (m_on)
            qunsetenv("SSL_CERT_FILE");
    }
    QStringList serverArguments() const
    {
        return m_on ? QStringList{QStringLiteral("--cert"), cert(), QStringLiteral("--key"), key()}
                    : QStringList();
    }
    // Without TLS the address goes out bare, and the client then takes plain FTP as the protocol.
    QString address(const FtpServerProcess &server) const
    {
        return (m_on ? QStringLiteral("ftps://") : QString()) + server.address();
    }

private:
    QString cert() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString key() const { return m_dir.filePath(QStringLiteral("key.pem")); }

    QTemporaryDir m_dir;
    bool m_on;
};

// A local picture in its own folder, named as the window's Image box would name it.
struct LocalPicture
{
    explicit LocalPicture(const QByteArray &bytes, const QString &name = QStringLiteral("cam.jpg"))
        : path(folder.filePath(name))
    {
        writeFile(path, bytes);
    }
    // Declared before `path`, because members are initialised in this order and the path is built
    // from the folder. The folder and the picture in it go when the struct does.
    QTemporaryDir folder;
    QString path;
};

} // namespace

void FtpClientTest::uploadsByteForByte_data()
{
    QTest::addColumn<QString>("serverForm");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("remoteFile");
    QTest::addColumn<QString>("expectedPath"); // below the server's root

    // The server's address is known only once it runs, so a row holds a pattern and the test puts
    // the address in place of %1.
    const QString bare = QStringLiteral("%1");
    QTest::newRow("absolute folder") << bare << "/folder/"
                                     << "cam.jpg"
                                     << "folder/cam.jpg";
    QTest::newRow("absolute, no slash") << bare << "/folder"
                                        << "cam.jpg"
                                        << "folder/cam.jpg";
    // A folder without a leading slash counts from the login folder: "cam" ends up in login/cam,
    // while "/folder" above starts at the server's root. The next two rows show the same
    // difference for an empty text and a lone slash.
    QTest::newRow("relative to login") << bare << "cam"
                                       << "cam.jpg"
                                       << "login/cam/cam.jpg";
    QTest::newRow("login folder") << bare << ""
                                  << "cam.jpg"
                                  << "login/cam.jpg";
    QTest::newRow("server root") << bare << "/"
                                 << "cam.jpg"
                                 << "cam.jpg";
    QTest::newRow("ftp:// scheme") << "ftp://%1"
                                   << "/folder/"
                                   << "cam.jpg"
                                   << "folder/cam.jpg";
    // libcurl takes the target as a URL, where a per cent sign begins an escape and a blank is not
    // allowed; the file must still arrive under its literal name.
    QTest::newRow("blanks and %") << bare << "/my pics/"
                                  << "a 100%.jpg"
                                  << "my pics/a 100%.jpg";
}

void FtpClientTest::uploadsByteForByte()
{
    QFETCH(QString, serverForm);
    QFETCH(QString, folder);
    QFETCH(QString, remoteFile);
    QFETCH(QString, expectedPath);
    FtpServerProcess server;
    REQUIRE_SERVER(server);
    // The client does not create folders, as missingFolderFailsAtPutFile() shows, so each row's
    // target has to be there beforehand.
    for (const char *sub : {"folder", "login/cam", "my pics"})
        QDir(server.root()).mkpath(QString::fromLatin1(sub));
    const QByteArray bytes = pictureBytes(300000);
    LocalPicture local(bytes, remoteFile);

    FtpClient client;
    const TransferResult connected = connectTo(client, serverForm.arg(server.address()));
    QVERIFY2(connected.ok(), qPrintable(connected.error));
    const TransferResult sent = put(client, folder, local.path, remoteFile);
    QVERIFY2(sent.ok(), qPrintable(sent.error));
    QVERIFY(client.Disconnect().ok());

    // The whole tree is compared, not just the expected path: a leftover temporary file or a copy
    // in the wrong folder fails the test too.
    QCOMPARE(filesBelow(server.root()), QStringList{expectedPath});
    QVERIFY(readFile(server.root() + u'/' + expectedPath) == bytes);
}

void FtpClientTest::replacesPreviousPicture_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QStringList>("serverArguments");
    QTest::addColumn<QStringList>("changes"); // commands that write to the server, in order
    // Readable to all before it is published: a strict umask must not carry over the picture.
    const QStringList renamed{
        "STOR cam.jpg.part", "SITE CHMOD 644 cam.jpg.part", "RNFR cam.jpg.part", "RNTO cam.jpg"};
    // The first RNTO is refused because cam.jpg exists; the client then deletes it and tries
    // again. RNFR has to be repeated as well, since in FTP an RNTO is valid only directly after
    // one.
    const QStringList deletedFirst
        = renamed + QStringList{"DELE cam.jpg", "RNFR cam.jpg.part", "RNTO cam.jpg"};
    QTest::newRow("rename replaces") << false << QStringList() << renamed;
    QTest::newRow("rename refuses existing")
        << false << QStringList{"--no-overwrite-rename"} << deletedFirst;
    // FTP over TLS is FTP: no SSH extension to try.
    QTest::newRow("FTPS, rename refuses existing")
        << true << QStringList{"--no-overwrite-rename"} << deletedFirst;
}

void FtpClientTest::replacesPreviousPicture()
{
    QFETCH(bool, tls);
    QFETCH(QStringList, serverArguments);
    const Tls secure(tls);
    FtpServerProcess server(serverArguments + secure.serverArguments());
    REQUIRE_SERVER(server);
    const QString onServer = server.login() + QStringLiteral("/cam.jpg");
    // 500000 bytes against 1000: if the new picture were written over the old one without cutting
    // it, the old tail would remain and the comparison below would fail.
    QVERIFY(writeFile(onServer, pictureBytes(500000, 7))); // longer than the new one
    const QByteArray bytes = pictureBytes(1000, 3);
    LocalPicture local(bytes);

    FtpClient client;
    QVERIFY(connectTo(client, secure.address(server)).ok());
    const TransferResult sent = put(client, QString(), local.path, QStringLiteral("cam.jpg"));
    QVERIFY2(sent.ok(), qPrintable(sent.error));

    QCOMPARE(filesBelow(server.root()), QStringList{"login/cam.jpg"});
    QVERIFY(readFile(onServer) == bytes);
    // Nothing more: a clean-up after success would cost a round trip the server refuses.
    QTEST(changesTo(server.commands()), "changes");
    // A server that leaves a gap is worth one status line, not one per upload.
    const bool gap = serverArguments.contains(QStringLiteral("--no-overwrite-rename"));
    QCOMPARE(sent.notes.size(), gap ? 1 : 0);
    if (gap)
        QVERIFY2(sent.notes.first().contains(QStringLiteral("AllowOverwrite on")),
            qPrintable(sent.notes.first()));
    // The same client meets the same refusal again; the note has been given once, so this result
    // must come without any.
    const TransferResult again = put(client, QString(), local.path, QStringLiteral("cam.jpg"));
    QVERIFY2(again.ok() && again.notes.isEmpty(), qPrintable(again.notes.join(u'|')));
}

// vsftpd's stock umask makes the copy private to the FTP user; the web server is another user.
void FtpClientTest::publishedPictureReadableToAll_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QStringList>("serverArguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("note"); // said once, for the first upload only
    // The note quotes both the command and the server's reply, so the reader can tell which
    // permission is lacking.
    const QString refused = "(SITE CHMOD 644 cam.jpg.part: \"550 Not enough privileges.\")";
    QTest::newRow("umask 077") << false << QStringList{"--umask", "077"} << 0644 << "";
    // New files start from 0666, and a umask of 077 leaves 0600. With CHMOD accepted the mode
    // becomes 0644; with CHMOD refused it stays 0600, yet the upload still counts as a success
    // with a note.
    QTest::newRow("umask 077, chmod refused")
        << false << QStringList{"--umask", "077", "--no-chmod"} << 0600 << refused;
    // The temporary name puts .part at the end and no dot in front, so a server that refuses
    // dot-files still takes it.
    QTest::newRow("dot-files refused") << false << QStringList{"--no-dot-files"} << 0644 << "";
    QTest::newRow("FTPS, umask 077, chmod refused")
        << true << QStringList{"--umask", "077", "--no-chmod"} << 0600 << refused;
}

void FtpClientTest::publishedPictureReadableToAll()
{
    QFETCH(bool, tls);
    QFETCH(QStringList, serverArguments);
    QFETCH(int, mode);
    QFETCH(QString, note);
    const Tls secure(tls);
    FtpServerProcess server(serverArguments + secure.serverArguments());
    REQUIRE_SERVER(server);
    const QByteArray bytes = pictureBytes(20000);
    LocalPicture local(bytes);
    FtpClient client;
    QVERIFY(connectTo(client, secure.address(server)).ok());
    const TransferResult first = put(client, QString(), local.path, QStringLiteral("cam.jpg"));
    // A second upload over the first, by the same client: it must succeed in silence even where
    // the first one had something to report.
    const TransferResult second = put(client, QString(), local.path, QStringLiteral("cam.jpg"));

    QVERIFY2(first.ok(), qPrintable(first.error));
    QVERIFY2(second.ok() && second.notes.isEmpty(), qPrintable(second.notes.join(u'|')));
    QCOMPARE(first.notes.size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QVERIFY2(first.notes.first().contains(note), qPrintable(first.notes.first()));
    const QString published = server.login() + QStringLiteral("/cam.jpg");
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(published).constData(), &status), 0);
    // st_mode also holds the file type; the mask leaves the nine permission bits to compare.
    QCOMPARE(int(status.st_mode & 0777), mode);
    QCOMPARE(filesBelow(server.root()), QStringList{"login/cam.jpg"});
    QVERIFY(readFile(published) == bytes);
}

void FtpClientTest::putFileReusesTheLogin()
{
    FtpServerProcess server;
    REQUIRE_SERVER(server);
    LocalPicture local(pictureBytes(5000));
    FtpClient client;
    QVERIFY(connectTo(client, server.address()).ok());
    // Connect() itself logs in, so the count is already 1 before any upload, and the two uploads
    // below must not raise it.
    QCOMPARE(server.connections(), 1);
    QVERIFY(put(client, QString(), local.path, QStringLiteral("a.jpg")).ok());
    // Goes to the server's root right after an upload to the login folder: on a kept connection,
    // the folder of the previous upload must not decide where this one lands.
    QVERIFY(put(client, QStringLiteral("/"), local.path, QStringLiteral("b.jpg")).ok());
    QCOMPARE(server.connections(), 1);

    QVERIFY(client.Disconnect().ok());
    QVERIFY(!client.isConnected());
    // After Disconnect() an upload fails instead of quietly logging in again; c.jpg is missing
    // from the list below for that reason.
    QVERIFY(!put(client, QString(), local.path, QStringLiteral("c.jpg")).ok());
    QCOMPARE(filesBelow(server.root()), (QStringList{"b.jpg", "login/a.jpg"}));
}

// The failure names the user. A password that shows up there (here inside the user name)
// is masked, unless it is too short for a mask to hide anything.
void FtpClientTest::refusedLoginFailsAtConnect_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shownUser");
    // The mask has eight asterisks for nineteen letters and for four alike, so it does not give
    // away the length. Four letters is the shortest password masked here; three stay readable.
    QTest::newRow("long password") << "wrong-password-9313"
                                   << "\"cam ********\"";
    QTest::newRow("four letters") << "pw42"
                                  << "\"cam ********\"";
    QTest::newRow("three letters") << "pw4"
                                   << "\"cam pw4\"";
}

void FtpClientTest::refusedLoginFailsAtConnect()
{
    QFETCH(QString, password);
    QFETCH(QString, shownUser);
    FtpServerProcess server;
    REQUIRE_SERVER(server);
    FtpClient client;
    client.HostName(server.address());
    // Puts the password inside the user name, since the error message repeats that name and the
    // masking can then be observed.
    client.UserName(QStringLiteral("cam ") + password);
    client.UserPassword(password);
    const TransferResult result = client.Connect();

    QVERIFY(!result.ok());
    // libcurl's code for a denied login; 530 is the FTP reply behind it. Both are kept in the
    // result, next to the readable text.
    QCOMPARE(result.curlCode, 67);
    QCOMPARE(result.replyCode, 530L);
    QVERIFY2(result.error.contains(QStringLiteral("Login denied")), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("said: \"530 Authentication failed.\"")),
        qPrintable(result.error));
    QVERIFY2(result.error.contains(shownUser), qPrintable(result.error));
    QVERIFY(!client.isConnected());
}

void FtpClientTest::missingFolderFailsAtPutFile()
{
    FtpServerProcess server;
    REQUIRE_SERVER(server);
    LocalPicture local(pictureBytes(5000));
    FtpClient client;
    // The login succeeds because the folder is not part of it; a wrong folder first shows when a
    // picture is sent.
    QVERIFY(connectTo(client, server.address()).ok());
    const TransferResult result
        = put(client, QStringLiteral("/nowhere/"), local.path, QStringLiteral("cam.jpg"));

    QVERIFY(!result.ok());
    QCOMPARE(result.curlCode, 9);
    QCOMPARE(result.replyCode, 550L);
    QVERIFY2(result.error.contains(QStringLiteral("cam.jpg")), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("said: \"550 ")), qPrintable(result.error));
    QCOMPARE(filesBelow(server.root()), QStringList());

    // The same client goes on after the failure. A local file that cannot be read is reported as
    // such, and nothing appears on the server.
    const TransferResult missingLocal
        = put(client, QString(), local.path + QStringLiteral(".gone"), QStringLiteral("cam.jpg"));
    QVERIFY2(
        missingLocal.error.contains(QStringLiteral("Cannot read")), qPrintable(missingLocal.error));
    QCOMPARE(filesBelow(server.root()), QStringList());
}

// When the rename fails for any reason but an existing picture in the way, the published
// picture stays as it was: deleting it would only leave the site without one.
void FtpClientTest::refusedRenameKeepsPublishedPicture_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QStringList>("serverArguments");
    QTest::addColumn<bool>("folderInTheWay"); // a folder where the picture should go
    QTest::addColumn<QStringList>("changes");
    // RNFR is refused, so no RNTO follows. The last DELE removes the client's own temporary file;
    // there is none for cam.jpg, which stays published.
    const QStringList rnfrRefused{"STOR cam.jpg.part", "SITE CHMOD 644 cam.jpg.part",
        "RNFR cam.jpg.part", "DELE cam.jpg.part"};
    QTest::newRow("RNFR refused") << false << QStringList{"--refuse-rename"} << false
                                  << rnfrRefused;
    // This server also refuses to rename onto something that exists, the case in which
    // replacesPreviousPicture() deletes and retries. Here the target is a folder, so the client
    // must stop after the first RNTO and clear away its temporary file.
    QTest::newRow("RNTO onto a folder")
        << false << QStringList{"--no-overwrite-rename"} << true
        << QStringList{"STOR cam.jpg.part", "SITE CHMOD 644 cam.jpg.part", "RNFR cam.jpg.part",
               "RNTO cam.jpg", "DELE cam.jpg.part"};
    QTest::newRow("FTPS, RNFR refused")
        << true << QStringList{"--refuse-rename"} << false << rnfrRefused;
}

void FtpClientTest::refusedRenameKeepsPublishedPicture()
{
    QFETCH(bool, tls);
    QFETCH(QStringList, serverArguments);
    QFETCH(bool, folderInTheWay);
    const Tls secure(tls);
    FtpServerProcess server(serverArguments + secure.serverArguments());
    REQUIRE_SERVER(server);
    const QString published = server.login() + QStringLiteral("/cam.jpg");
    const QByteArray previous = pictureBytes(3000, 9);
    // Something inside makes the folder non-empty, and its survival is checked at the end.
    if (folderInTheWay)
        QVERIFY(QDir(server.login()).mkpath(QStringLiteral("cam.jpg/inside")));
    else
        QVERIFY(writeFile(published, previous));
    LocalPicture local(pictureBytes(5000));
    FtpClient client;
    QVERIFY(connectTo(client, secure.address(server)).ok());
    const TransferResult result = put(client, QString(), local.path, QStringLiteral("cam.jpg"));

    QVERIFY(!result.ok());
    // libcurl's code for a refused quoted command: the data went through, but the rename after it
    // did not.
    QCOMPARE(result.curlCode, 21);
    QVERIFY2(result.error.contains(QStringLiteral("cam.jpg")), qPrintable(result.error));
    QTEST(changesTo(server.commands()), "changes");
    if (folderInTheWay) {
        // The list holds files alone, so the folder in the way does not appear in it and is looked
        // for separately.
        QCOMPARE(filesBelow(server.root()), QStringList());
        QVERIFY(QDir(published + QStringLiteral("/inside")).exists());
    } else {
        QCOMPARE(filesBelow(server.root()), QStringList{"login/cam.jpg"});
        QCOMPARE(readFile(published), previous);
    }
}

// A line break in a text that goes into a command would end that command and send the rest
// as one of its own; a NUL would cut the text short. Nothing is sent: the login texts are
// refused before connecting, the names before the upload, and the reason keeps the password.
void FtpClientTest::lineBreakOrNulNeverSent_data()
{
    QTest::addColumn<QString>("serverForm");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("remoteFile");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("connects"); // the login itself is fine

    const QString user = QString::fromLatin1(FtpServerProcess::user);
    const QString password = QString::fromLatin1(FtpServerProcess::password);
    const QString file = QStringLiteral("cam.jpg");
    const QString lineBreak = QStringLiteral(" contains a line break (CR or LF)");
    const QString nul = QStringLiteral(" contains a NUL character");
    const struct
    {
        const char *name;
        QString text;
        QString reason;
    } breaks[]
        = {{"CR LF", QStringLiteral("\r\n"), lineBreak}, {"LF", QStringLiteral("\n"), lineBreak},
            {"CR", QStringLiteral("\r"), lineBreak}, {"NUL", QString(QChar(u'\0')), nul}};
    // Follows the break in each text: sent as it stands, "user\nDELE victim.txt" would reach the
    // server as two lines, the second a command that deletes the file planted by the test.
    const QString command = QStringLiteral("DELE victim.txt");
    for (const auto &b : breaks) {
        QTest::addRow("password %s", b.name) << "%1" << user << password + b.text + command << "/"
                                             << file << "The password" + b.reason << false;
        QTest::addRow("user %s", b.name) << "%1" << user + b.text + command << password << "/"
                                         << file << "The user name" + b.reason << false;
    }
    // The check must not depend on the protocol. The server here speaks FTP, so the refusal has to
    // come before any exchange with it.
    QTest::newRow("SFTP user LF") << "sftp://%1" << user + "\n" + command << password << "/" << file
                                  << "The user name" + lineBreak << false;
    QTest::newRow("folder CR LF") << "%1" << user << password << "/a\r\n" + command + "\r\n/"
                                  << file << "The server folder or file name" + lineBreak << true;
    // Joined from pieces, because a plain literal turned into a QString ends at its first NUL, and
    // the text would lose the very character under test.
    QTest::newRow("folder NUL") << "%1" << user << password << QString("/a") + QChar(u'\0') + "b/"
                                << file << "The server folder or file name" + nul << true;
    QTest::newRow("file NUL") << "%1" << user << password << "/" << file + QChar(u'\0') + ".php"
                              << "The server folder or file name" + nul << true;
}

void FtpClientTest::lineBreakOrNulNeverSent()
{
    QFETCH(QString, serverForm);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, folder);
    QFETCH(QString, remoteFile);
    QFETCH(QString, reason);
    QFETCH(bool, connects);
    FtpServerProcess server;
    REQUIRE_SERVER(server);
    QVERIFY(writeFile(server.login() + QStringLiteral("/victim.txt"), "keep me"));
    LocalPicture local(pictureBytes(2000));
    FtpClient client;
    client.HostName(serverForm.arg(server.address()));
    client.UserName(user);
    client.UserPassword(password);
    TransferResult result = client.Connect();
    QCOMPARE(result.ok(), connects);
    // Where the login was refused, the result of Connect() goes through the checks below;
    // otherwise that of the upload does. Either way there must be one failure with the expected
    // reason.
    if (result.ok())
        result = put(client, folder, local.path, remoteFile);

    QVERIFY(!result.ok());
    QVERIFY2(result.error.startsWith(reason), qPrintable(result.error));
    QVERIFY2(!result.error.contains(QLatin1String(FtpServerProcess::password))
            && !result.error.contains(QLatin1String("DELE")),
        qPrintable(result.error));
    // Not even the user name may have been sent. In the other rows the login commands are there,
    // so for them the next line rules out changes only.
    if (!connects)
        QCOMPARE(server.commands(), QStringList());
    QCOMPARE(changesTo(server.commands()), QStringList());
    QCOMPARE(filesBelow(server.root()), QStringList{"login/victim.txt"});
}

void FtpClientTest::unusableServerTextFailsAtConnect_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << ""
                           << "No usable server name";
    QTest::newRow("http") << "http://127.0.0.1"
                          << "Unsupported protocol \"http\"";
    // A number, but not a port one can connect to; a text such as "ftp" is refused with the same
    // message. No row needs a server, because each text fails before a connection is tried.
    QTest::newRow("port 0") << "127.0.0.1:0"
                            << "Invalid port \"0\"";
    QTest::newRow("port text") << "127.0.0.1:ftp"
                               << "Invalid port \"ftp\"";
    // The user has a setting of its own, so an @ in the server text is refused rather than split.
    QTest::newRow("user in host") << "me@127.0.0.1"
                                  << "No usable server name";
    QTest::newRow("NUL in host") << QString("127.0.0.1") + QChar(u'\0') + ".example"
                                 << "The server name contains a NUL character";
}

void FtpClientTest::unusableServerTextFailsAtConnect()
{
    QFETCH(QString, serverText);
    QFETCH(QString, reason);
    FtpClient client;
    const TransferResult result = connectTo(client, serverText);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
}

void FtpClientTest::closedPortFailsAtConnect()
{
    FtpClient client;
    const TransferResult result
        = connectTo(client, QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    QCOMPARE(result.curlCode, 7);
    QVERIFY2(result.error.contains(QStringLiteral("Couldn't connect")), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("ftp://127.0.0.1:")), qPrintable(result.error));
}

// The kernel accepts the connection, but no greeting ever comes.
void FtpClientTest::silentServerHitsConnectLimit()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // One second to connect, thirty without progress. The check allows ten, so waiting for the
    // second limit instead of the first would fail it.
    FtpClient client(limits(1s, 30s));
    QElapsedTimer clock;
    clock.start();
    const TransferResult result
        = connectTo(client, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    QCOMPARE(result.curlCode, 28);
    QVERIFY2(clock.elapsed() < 10000, "the connect limit was not applied");
}

// The server takes the data connection but never reads from it; the socket buffers fill up.
void FtpClientTest::stalledTransferHitsNoProgressLimit()
{
    FtpServerProcess server({QStringLiteral("--stall-uploads")});
    REQUIRE_SERVER(server);
    // 64 MiB is far more than the socket buffers take, so the client gets stuck in the middle of
    // the upload and cannot finish by filling them.
    LocalPicture local(pictureBytes(64 * 1024 * 1024));
    const QByteArray previous = pictureBytes(1000);
    QFile old(server.root() + QStringLiteral("/cam.jpg"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(previous) == previous.size());
    old.close();
    FtpClient client(limits(5s, 1s));
    QVERIFY(connectTo(client, server.address()).ok());
    QElapsedTimer clock;
    clock.start();
    const TransferResult result
        = put(client, QStringLiteral("/"), local.path, QStringLiteral("cam.jpg"));

    QCOMPARE(result.curlCode, 28);
    QVERIFY2(clock.elapsed() < 20000, "the no-progress limit was not applied");
    // The cut transfer went to a temporary name: the previous picture is still whole.
    QCOMPARE(filesBelow(server.root()), QStringList({QStringLiteral("cam.jpg")}));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), previous);
}

// The clean-up after a failure connects again and meets the same silence; it must not add
// another full wait to the one that already failed.
void FtpClientTest::silentServerCleanupIsBounded()
{
    // The login is answered, but the change of folder is not, so Connect() succeeds and the upload
    // is the first to wait.
    FtpServerProcess server({QStringLiteral("--silent-cwd")});
    REQUIRE_SERVER(server);
    LocalPicture local(pictureBytes(5000));
    // The upload may stall for 3 s and the clean-up for 0.5 s; with 1.5 s of slack the test allows
    // 5 s. A second stall would take at least 6 s and a full connect wait 10 s, so both would be
    // noticed.
    TransferLimits limits = PublishFixtures::limits(10s, 3s);
    limits.cleanupTimeout = 500ms;
    FtpClient client(limits);
    QVERIFY(connectTo(client, server.address()).ok());
    QElapsedTimer clock;
    clock.start();
    const TransferResult result
        = put(client, QStringLiteral("/login/"), local.path, QStringLiteral("cam.jpg"));

    QCOMPARE(result.curlCode, 28);
    const qint64 took = clock.elapsed();
    // The stall limit, the clean-up's own bound and a little slack; neither the connect
    // limit nor a second stall limit may come into it.
    QVERIFY2(took < 3000 + 500 + 1500, qPrintable(QStringLiteral("%1 ms").arg(took)));
}

void FtpClientTest::ftpsWithTrustedCertificate()
{
    QTemporaryDir keys;
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    QVERIFY(makeCertificate(cert, key));
    FtpServerProcess server({QStringLiteral("--cert"), cert, QStringLiteral("--key"), key});
    REQUIRE_SERVER(server);
    const QByteArray bytes = pictureBytes(200000);
    LocalPicture local(bytes);
    // Has to be set before Connect(), since the certificate is judged during that login.
    qputenv("SSL_CERT_FILE", cert.toLocal8Bit());

    FtpClient client;
    const TransferResult connected
        = connectTo(client, QStringLiteral("ftps://") + server.address());
    const TransferResult sent
        = put(client, QStringLiteral("/"), local.path, QStringLiteral("cam.jpg"));
    const TransferResult plain = connectTo(client, server.address());
    // Removed before the first check, because a failing QVERIFY2 returns at once and would leave
    // the variable set for the tests that follow.
    qunsetenv("SSL_CERT_FILE");

    QVERIFY2(connected.ok(), qPrintable(connected.error));
    QVERIFY2(sent.ok(), qPrintable(sent.error));
    QVERIFY(readFile(server.root() + QStringLiteral("/cam.jpg")) == bytes);
    QVERIFY2(!plain.ok(), "the server demands TLS; a plain login must not pass");
    // The message has to hold the server's own words and also the address to write instead, so the
    // user can correct the setting.
    for (const QString &says : {QStringLiteral("SSL/TLS required on the control channel"),
             QStringLiteral("write the server as ftps://") + server.address()})
        QVERIFY2(plain.error.contains(says), qPrintable(plain.error));
}

void FtpClientTest::ftpsWithUntrustedCertificate()
{
    QTemporaryDir keys;
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    const QString other = keys.filePath(QStringLiteral("other.pem"));
    QVERIFY(makeCertificate(cert, key));
    // A second, unrelated certificate becomes the trusted one. Verification then has something
    // valid to work with and fails because the server shows a different certificate, not because
    // none could be loaded.
    QVERIFY(makeCertificate(other, keys.filePath(QStringLiteral("other-key.pem"))));
    FtpServerProcess server({QStringLiteral("--cert"), cert, QStringLiteral("--key"), key});
    REQUIRE_SERVER(server);
    qputenv("SSL_CERT_FILE", other.toLocal8Bit());

    FtpClient client;
    const TransferResult result = connectTo(client, QStringLiteral("ftps://") + server.address());
    qunsetenv("SSL_CERT_FILE");

    // libcurl's code for a server certificate that could not be verified.
    QCOMPARE(result.curlCode, 60);
    QVERIFY2(result.error.contains(QStringLiteral("certificate")), qPrintable(result.error));
}
