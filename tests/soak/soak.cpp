// The capture cycle against loopback servers for a long time, with faults injected, while a
// reader polls the published picture. Prints the figures; exits 1 when any check failed.
//   tst_soak [--cycles N] [--s3-cycles M]
//     N cycles in all, shared among the FTP server kinds (default 300); M more cycles
//     uploading to a bucket on a local Ceph gateway (default 0: its start takes ~15 s).
// ctest runs 600 cycles (label "soak"); scripts/soak runs 10,000 on the optimised build.
#include "FtpServerProcess.h"
#include "PublishFixtures.h"
#include "RadosGatewayProcess.h"
#include "S3SoakRun.h"
#include "SoakRun.h"
#include "SshServerProcess.h"

#include "TestMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Growth and shrinkage alike may reach 2 MiB before a run is failed.
constexpr qint64 RssToleranceKiB = 2048;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true; // freed memory sits in quarantine: RSS tells nothing here
#else
constexpr bool Sanitized = false;
#endif

void print(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// One fault in every few cycles of the faulty server; a stall costs the stall limit, so it
// comes more rarely.
QString faultFor(qint64 cycle)
{
    // Cycles 50, 150, 250 and so on fall on slot 10 below, which has no fault of its own, so a
    // stall displaces none.
    if (cycle % 100 == 50)
        return QStringLiteral("stall");
    static const QStringList faults{"refused", "530", "550", "cut", "rnfr"};
    // Slots 3, 6, 9, 12 and 15 take the five faults in turn: slot 9 gives 9 / 3 - 1 = 2, the 550.
    // The bound of 18 keeps slot 18 from asking for a sixth. Slots 0 to 2 stay free of faults, so
    // a run can publish a picture before the first failure is compared with it.
    const qint64 slot = cycle % 20;
    return slot >= 3 && slot < 3 + faults.size() * 3 && slot % 3 == 0 ? faults.at(slot / 3 - 1)
                                                                      : QStringLiteral("none");
}

// Short limits, because each injected stall lasts until stallTimeout runs out.
TransferLimits quickLimits()
{
    TransferLimits limits;
    limits.connectTimeout = std::chrono::seconds(5);
    limits.stallTimeout = std::chrono::seconds(1);
    limits.cleanupTimeout = std::chrono::milliseconds(1000);
    return limits;
}

// The four shares in main() add up to 1; when SFTP is skipped the others are not raised, so 300
// cycles become 240.
struct Phase
{
    SoakRun::Server server;
    double share; // of all cycles
};

// Resident memory that ends where it started, within the tolerance; not judged where the
// sanitizer's own bookkeeping grows it.
bool memoryFlat(qint64 startKiB, qint64 endKiB)
{
    return Sanitized || qAbs(endKiB - startKiB) <= RssToleranceKiB;
}

// The resident memory at the start and the end of a run, and what went wrong in it.
void printMemoryAndProblems(
    qint64 startKiB, qint64 endKiB, const QStringList &problems, const char *when)
{
    // A negative difference brings its own minus sign; only the plus has to be added.
    const qint64 delta = endKiB - startKiB;
    print(QStringLiteral("   RSS %1 -> %2 KiB (%3%4 KiB)%5%6")
              .arg(startKiB)
              .arg(endKiB)
              .arg(delta >= 0 ? "+" : "")
              .arg(delta)
              .arg(QLatin1String(when))
              .arg(Sanitized ? " - not judged under AddressSanitizer" : ""));
    for (const QString &problem : problems)
        print(QStringLiteral("   ! ") + problem);
}

bool report(const SoakRun::Server &server, const SoakRun::Figures &f, qint64 ms)
{
    QStringList failures;
    qint64 failed = 0;
    for (auto it = f.failures.cbegin(); it != f.failures.cend(); ++it) {
        failures << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        failed += it.value();
    }
    const bool rssFlat = memoryFlat(f.rssStartKiB, f.rssEndKiB);
    // A gap counts against only a server that replaces the file in one step.
    const bool missingOk = !server.replacesAtomically || f.reads.missing == 0;
    // The last term finds cycles that ended in no tally, such as a failed capture, which adds to
    // cycles alone.
    const bool ok = f.lostOrCorrupt == 0 && f.unexpected == 0 && f.touchedOnFailure == 0
        && f.leftovers == 0 && f.reads.partial == 0 && missingOk && rssFlat
        && f.uploads + failed == f.cycles;
    print(QStringLiteral("== %1: %2").arg(server.kind, ok ? "PASS" : "FAIL"));
    print(QStringLiteral("   cycles %1 in %2 s; uploads %3, each byte-identical to its JPEG; "
                         "lost or corrupt %4")
              .arg(f.cycles)
              .arg(ms / 1000.0, 0, 'f', 1)
              .arg(f.uploads)
              .arg(f.lostOrCorrupt));
    print(QStringLiteral("   injected failures, each with its reason: %1; unexpected outcomes %2; "
                         "published picture changed by a failure %3; temporary files left %4")
              .arg(failures.isEmpty() ? QStringLiteral("none") : failures.join(", "))
              .arg(f.unexpected)
              .arg(f.touchedOnFailure)
              .arg(f.leftovers));
    print(QStringLiteral("   reader: %1 reads, %2 whole, %3 partial, %4 missing (%5)")
              .arg(f.reads.reads)
              .arg(f.reads.whole)
              .arg(f.reads.partial)
              .arg(f.reads.missing)
              .arg(server.replacesAtomically ? "atomic replace expected"
                                             : "delete then rename: a gap is possible"));
    printMemoryAndProblems(f.rssStartKiB, f.rssEndKiB, f.problems, "");
    return ok;
}

bool reportS3(const S3SoakRun::Figures &f, qint64 ms)
{
    const bool rssFlat = memoryFlat(f.rssStartKiB, f.rssEndKiB);
    // Refusals of the wrong key take the place of the injected failures here: a good run of 100
    // cycles has 98 uploads and 2 refusals.
    const bool ok = f.lostOrCorrupt == 0 && f.unexpected == 0 && f.touchedOnFailure == 0
        && f.badReads == 0 && f.uploads + f.refused == f.cycles && rssFlat;
    print(QStringLiteral("== S3 (Ceph radosgw): %1").arg(ok ? "PASS" : "FAIL"));
    print(QStringLiteral("   cycles %1 in %2 s; uploads %3, each read back byte-identical; lost "
                         "or corrupt %4")
              .arg(f.cycles)
              .arg(ms / 1000.0, 0, 'f', 1)
              .arg(f.uploads)
              .arg(f.lostOrCorrupt));
    print(QStringLiteral("   wrong secret key refused with SignatureDoesNotMatch %1; unexpected "
                         "outcomes %2; published picture changed by a failure %3")
              .arg(f.refused)
              .arg(f.unexpected)
              .arg(f.touchedOnFailure));
    print(QStringLiteral("   reader: %1 reads, %2 not whole or missing (atomic PUT expected)")
              .arg(f.reads)
              .arg(f.badReads));
    printMemoryAndProblems(f.rssStartKiB, f.rssEndKiB, f.problems, " after the first cycles");
    return ok;
}

bool soakS3(CameraSession &camera, qint64 cycles)
{
    // A gateway that cannot run here is a skip, not a failure, so the soak can still pass without
    // it.
    if (!RadosGatewayProcess::shared()) {
        print(QStringLiteral("S3 skipped: ") + RadosGatewayProcess::whyUnusable());
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    const S3SoakRun::Figures figures
        = S3SoakRun(RadosGatewayProcess::shared()->url(), camera).run(cycles);
    return reportS3(figures, clock.elapsed());
}

} // namespace

int main(int argc, char **argv)
{
    vdtest::isolateUserFolders();
    QGuiApplication app(argc, argv);
    qint64 cycles = 300;
    const QStringList args = app.arguments();
    // indexOf() gives -1 when the option is absent, and index 0 is the program itself. A missing
    // or unreadable number becomes 0, which the minimum of 20 cycles per phase below absorbs.
    if (const qsizetype at = args.indexOf(QStringLiteral("--cycles")); at > 0)
        cycles = args.value(at + 1).toLongLong();
    qint64 s3Cycles = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--s3-cycles")); at > 0)
        s3Cycles = args.value(at + 1).toLongLong();

    CameraSession camera(QStringLiteral("test"), false);
    // The size both soak classes ask for in their capture options; one connected session then
    // serves every run.
    qint32 width = 320, height = 240;
    if (camera.connect(width, height).error) {
        print(QStringLiteral("the test-pattern camera did not connect"));
        return 1;
    }
    // Declared before the servers, so that the folder is removed only after they have been
    // destroyed.
    QTemporaryDir scratch;
    const QString faultFile = scratch.filePath(QStringLiteral("fault"));
    const QString cert = scratch.filePath(QStringLiteral("cert.pem"));
    const QString key = scratch.filePath(QStringLiteral("key.pem"));
    if (!PublishFixtures::makeCertificate(cert, key)) {
        print(QStringLiteral("openssl could not make a certificate"));
        return 1;
    }
    // OpenSSL's default place for certificate authorities, pointed here at the certificate the TLS
    // server is started with.
    qputenv("SSL_CERT_FILE", cert.toLocal8Bit());

    // Three servers, because the fault file, the refusal to rename over a file and TLS are each
    // set when the server is created.
    FtpServerProcess faulty({QStringLiteral("--fault-file"), faultFile});
    FtpServerProcess noOverwrite({QStringLiteral("--no-overwrite-rename")});
    FtpServerProcess tls({QStringLiteral("--cert"), cert, QStringLiteral("--key"), key});
    const auto ftp = [&](const FtpServerProcess &server, const QString &kind, bool atomic,
                         const QString &scheme) {
        // Braces fill SoakRun::Server in the order of its declaration, so a field added or moved
        // there must be followed here and in the SFTP phase; the empty last one means no faults.
        return SoakRun::Server{kind, scheme + server.address(), FtpServerProcess::user,
            FtpServerProcess::password, QStringLiteral("/login/"), server.login(), quickLimits(),
            atomic, {}};
    };
    std::vector<Phase> phases;
    phases.push_back({ftp(faulty, "plain FTP, faults injected", true, ""), 0.4});
    // Only this phase has an injector, so SoakRun asks faultFor for faults here and runs the
    // others with "none". The lambda refers to faultFile, which outlives the phases.
    phases.back().server.injectFault
        = [&](const QString &fault) { PublishFixtures::writeFile(faultFile, fault.toLatin1()); };
    // false lets the reader find the picture missing between delete and rename.
    phases.push_back({ftp(noOverwrite, "FTP refusing rename over a file", false, ""), 0.2});
    phases.push_back({ftp(tls, "FTPS (explicit TLS)", true, "ftps://"), 0.2});

    std::unique_ptr<SshServerProcess> ssh;
    // sshSkipped holds the reason for leaving SFTP out, first from the check beforehand and then
    // from a failed start; empty means go on.
    QString sshSkipped = SshServerProcess::whyUnusable();
    if (sshSkipped.isEmpty()) {
        ssh = std::make_unique<SshServerProcess>();
        sshSkipped = ssh->isRunning() ? QString() : ssh->failure();
    }
    if (sshSkipped.isEmpty()) {
        const QString knownHosts = scratch.filePath(QStringLiteral("known_hosts"));
        // The server's own key line goes into a known_hosts file of this run, so the user's file
        // is not needed.
        PublishFixtures::writeFile(knownHosts, ssh->knownHostsLine());
        QDir(ssh->home()).mkpath(QStringLiteral("cam"));
        TransferLimits limits = quickLimits();
        limits.ssh.knownHostsFile = knownHosts;
        limits.ssh.privateKeyFile = ssh->clientKey();
        // OpenSSH refuses a rename onto a file but offers posix-rename@openssh.com.
        phases.push_back({SoakRun::Server{"SFTP (OpenSSH sftp-server)",
                              QStringLiteral("sftp://") + ssh->address(), ssh->userName(),
                              QStringLiteral("unused-password"), QStringLiteral("cam"),
                              ssh->home() + QStringLiteral("/cam"), limits, true, {}},
            0.2});
    } else {
        print(QStringLiteral("SFTP skipped: ") + sshSkipped);
    }
    // Unlike SFTP and S3, the FTP servers are required: one that did not start ends the run with
    // 1.
    for (const FtpServerProcess *server : {&faulty, &noOverwrite, &tls})
        if (!server->isRunning()) {
            print(server->failure());
            return 1;
        }

    // A few cycles against every server first, so that the libraries each kind brings in
    // (TLS, SSH) are set up before the memory of the whole run is measured.
    for (const Phase &phase : phases)
        SoakRun(phase.server, camera).run(20, faultFor);
    // The figures of those first runs are dropped; their 20 cycles meet each fault but the stall
    // once on the faulty server.
    const qint64 rssStart = SoakRun::residentKiB();
    bool ok = true;
    qint64 total = 0;
    for (const Phase &phase : phases) {
        SoakRun run(phase.server, camera);
        QElapsedTimer clock;
        clock.start();
        // 300 cycles at a share of 0.2 give 60; 50 would give 10 and are raised to 20, so a small
        // total runs more cycles than asked for.
        const qint64 n = std::max<qint64>(20, qRound64(double(cycles) * phase.share));
        const SoakRun::Figures figures = run.run(n, faultFor);
        // report() stands left of && so that each phase is printed even after an earlier one
        // failed.
        ok = report(phase.server, figures, clock.elapsed()) && ok;
        total += figures.cycles;
    }
    // Read before the S3 part, whose memory is judged on its own in reportS3().
    const qint64 rssEnd = SoakRun::residentKiB();
    const qint64 rssDelta = rssEnd - rssStart;
    print(QStringLiteral("whole run: %1 measured cycles; RSS %2 -> %3 KiB (%4%5 KiB)%6")
              .arg(total)
              .arg(rssStart)
              .arg(rssEnd)
              .arg(rssDelta >= 0 ? "+" : "")
              .arg(rssDelta)
              .arg(Sanitized ? " - not judged under AddressSanitizer" : ""));
    // Each phase may stay within the tolerance while small gains add up; this compares the two
    // ends of them all.
    ok = ok && memoryFlat(rssStart, rssEnd);
    if (s3Cycles > 0)
        ok = soakS3(camera, s3Cycles) && ok;
    print(ok ? QStringLiteral("soak: PASS") : QStringLiteral("soak: FAIL"));
    return ok ? 0 : 1;
}
