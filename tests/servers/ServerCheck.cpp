/*
 * Uploads pictures through one FtpClient to a real server and judges the result from the server's
 * folder on the local disk. run() goes one of two ways, a single upload that must fail or a series
 * that must each arrive intact, and then looks through the status notes that uploadOnce()
 * gathered. Every verdict passes through check(), which prints it and keeps the overall result in
 * m_allPassed.
 */
#include "ServerCheck.h"

#include "PublishFixtures.h"
#include "PublishedFileReader.h"
#include "publish/ftp/FtpClient.h"
#include "publish/ftp/FtpUploadSequence.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace PublishFixtures;

namespace {

const QString PictureName = QStringLiteral("cam.jpg");
const QString RemoteFolder = QStringLiteral("www");

void print(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    // Flushed per line, so that output sent to a pipe shows how far the run got.
    std::fflush(stdout);
}

// Read as the web server would read it: as another user, with that user's rights only.
std::optional<QByteArray> readAs(const QString &user, const QString &path)
{
    QProcess cat;
    cat.start(QStringLiteral("runuser"),
        {QStringLiteral("-u"), user, QStringLiteral("--"), QStringLiteral("cat"), path});
    // A cat that cannot start, hangs for 10 seconds or exits non-zero gives nullopt, which equals
    // no picture, not even an empty one.
    if (!cat.waitForFinished(10000) || cat.exitStatus() != QProcess::NormalExit
        || cat.exitCode() != 0)
        return std::nullopt;
    return cat.readAllStandardOutput();
}

} // namespace

ServerCheck::ServerCheck(Options options)
    : m_options(std::move(options))
{ }

bool ServerCheck::run()
{
    print(QStringLiteral("-- %1 as %2").arg(m_options.url, m_options.user));
    // The return values can be dropped here because check() has already recorded each failure;
    // checkNotes() comes last because the uploads fill m_notes.
    if (!m_options.expectedError.isEmpty())
        expectFailure();
    else
        uploadRepeatedly();
    checkNotes();
    return m_allPassed;
}

bool ServerCheck::check(bool passed, const QString &what)
{
    print((passed ? QStringLiteral("PASS ") : QStringLiteral("FAIL ")) + what);
    m_allPassed = m_allPassed && passed;
    return passed;
}

QString ServerCheck::publishedPath() const
{
    return m_options.servedFolder + u'/' + PictureName;
}

UploadOutcome ServerCheck::uploadOnce(const QString &localFile)
{
    // The static is built on the first call with that object's limits; later calls reuse it and
    // whatever it keeps between uploads.
    static FtpClient client(m_options.limits); // one client, as the window keeps one
    UploadRequest request;
    request.hostName = m_options.url;
    request.userName = m_options.user;
    request.userPassword = m_options.password;
    request.remoteDirectory = RemoteFolder;
    request.localFile = localFile;
    request.remoteFile = PictureName;
    const UploadOutcome outcome = FtpUploadSequence::run(client, request);
    m_notes << outcome.notes;
    return outcome;
}

bool ServerCheck::expectFailure()
{
    QTemporaryDir local;
    const QString file = local.filePath(PictureName);
    writeFile(file, pictureBytes(5000));
    const UploadOutcome outcome = uploadOnce(file);
    const QString error = outcome.result.error;
    print(QStringLiteral("     error: ") + error);
    bool passed = check(!outcome.ok(), QStringLiteral("the upload is refused"));
    // check() stands left of && so that each text gets its own line even after one has failed.
    for (const QString &text : std::as_const(m_options.expectedError))
        passed = check(error.contains(text), QStringLiteral("the error says \"%1\"").arg(text))
            && passed;
    return passed;
}

bool ServerCheck::uploadRepeatedly()
{
    QTemporaryDir local;
    const QString file = local.filePath(PictureName);
    PublishedFileReader reader(publishedPath());
    int exact = 0;
    QByteArray last;
    for (int i = 0; i < m_options.uploads; ++i) {
        // Sizes run from 20000 to 74000 bytes and start over at i = 7, so a short picture also
        // replaces a longer one, where leftover bytes would show.
        last = pictureBytes(20000 + (i % 7) * 9000, char(i));
        writeFile(file, last);
        reader.expect(last); // before the upload: the reader may see it the moment it lands
        const UploadOutcome outcome = uploadOnce(file);
        if (!outcome.ok())
            print(QStringLiteral("     upload %1 failed: %2").arg(i).arg(outcome.result.error));
        exact += outcome.ok() && readFile(publishedPath()) == last ? 1 : 0;
    }
    const PublishedFileReader::Counts reads = reader.stop();
    check(exact == m_options.uploads,
        QStringLiteral("byte for byte: %1 of %2 uploads").arg(exact).arg(m_options.uploads));
    // Hidden files and folders are listed too, so a temporary name that starts with a dot is
    // found; a missing picture fails as well.
    check(QDir(m_options.servedFolder)
                .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)
            == QStringList{PictureName},
        QStringLiteral("nothing left beside the picture"));
    check(reads.partial == 0,
        QStringLiteral("a visitor never read a partial picture (%1 reads: %2 whole, %3 partial, "
                       "%4 missing)")
            .arg(reads.reads)
            .arg(reads.whole)
            .arg(reads.partial)
            .arg(reads.missing));
    // Without atomic, a gap is only reported in the line above, not judged.
    if (m_options.atomic)
        check(reads.missing == 0, QStringLiteral("a visitor never found the picture missing"));
    // Compared with the last upload's bytes, so a refused read and stale content both fail.
    if (!m_options.readableBy.isEmpty())
        check(readAs(m_options.readableBy, publishedPath()) == last,
            QStringLiteral("%1 can read the picture").arg(m_options.readableBy));
    return m_allPassed;
}

bool ServerCheck::checkNotes()
{
    for (const QString &note : std::as_const(m_notes))
        print(QStringLiteral("     status line: ") + note);
    const QString all = m_notes.join(u'\n');
    bool passed = true;
    for (const QString &text : std::as_const(m_options.expectedNotes))
        passed = check(all.contains(text), QStringLiteral("a status line says \"%1\"").arg(text))
            && passed;
    for (const QString &text : std::as_const(m_options.unexpectedNotes))
        passed = check(!all.contains(text), QStringLiteral("no status line says \"%1\"").arg(text))
            && passed;
    return passed;
}
