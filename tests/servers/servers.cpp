// Checks the upload against one real server started by scripts/servers-check. Exits 1 when a
// check failed. See ServerCheck for what is checked, and --help for the options.
#include "ServerCheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Turns the command line into Options; --help and unknown options end the program inside
// process(), so a return means that the arguments parsed.
ServerCheck::Options parse(const QCoreApplication &app)
{
    QCommandLineParser p;
    p.addHelpOption();
    const QList<QCommandLineOption> options{
        {"url", "The server as typed in the Server box.", "url"},
        {"user", "The login user.", "name"}, {"password", "The password.", "text"},
        {"served", "The folder on this machine where www/cam.jpg lands.", "folder"},
        {"uploads", "How many uploads (default 100).", "n", "100"},
        {"atomic", "A visitor may never find the picture missing."},
        {"readable-by", "A local user who must be able to read the picture.", "user"},
        {"expect-error", "The upload must fail with this text (repeatable).", "text"},
        {"expect-note", "A status line must carry this text (repeatable).", "text"},
        {"unexpected-note", "No status line may carry this text (repeatable).", "text"},
        {"known-hosts", "The known_hosts file for SFTP.", "file"},
        {"key", "The private key file for SFTP (default: ~/.ssh/id_*).", "file"}};
    p.addOptions(options);
    p.process(app);
    ServerCheck::Options o;
    o.url = p.value("url");
    o.user = p.value("user");
    o.password = p.value("password");
    o.servedFolder = p.value("served") + QStringLiteral("/www");
    o.uploads = p.value("uploads").toInt();
    o.atomic = p.isSet("atomic");
    o.readableBy = p.value("readable-by");
    // values() collects each repeat of the option; with none given the list is empty and
    // ServerCheck expects the uploads to succeed.
    o.expectedError = p.values("expect-error");
    o.expectedNotes = p.values("expect-note");
    o.unexpectedNotes = p.values("unexpected-note");
    // Ten seconds each, so that a silent server does not hold up the whole series for long.
    o.limits.connectTimeout = std::chrono::seconds(10);
    o.limits.stallTimeout = std::chrono::seconds(10);
    // Both stay empty when the option is absent.
    o.limits.ssh.knownHostsFile = p.value("known-hosts");
    o.limits.ssh.privateKeyFile = p.value("key");
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist first, as parse() reads the arguments from it.
    QCoreApplication app(argc, argv);
    return ServerCheck(parse(app)).run() ? 0 : 1;
}
