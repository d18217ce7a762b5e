/*
 * Feeds short known_hosts texts with a host and port to SshKnownHosts and checks two answers from
 * the same object: the key types recorded for that server, and the whole text with that server's
 * lines moved to the front, strongest first. The data rows carry both answers, so a change to the
 * ranking alters two columns.
 */
#include "SshKnownHostsTest.h"

#include "publish/ssh/SshKnownHosts.h"

#include <QTest>

void SshKnownHostsTest::strongestFirst_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QByteArray>("reordered");

    const QByteArray rsa = "[h]:2222 ssh-rsa AAAAr\n";
    const QByteArray ecdsa = "[h]:2222 ecdsa-sha2-nistp256 AAAAe\n";
    const QByteArray ed = "[h]:2222 ssh-ed25519 AAAAd\n";
    QTest::newRow("as ssh-keyscan writes it")
        << rsa + ecdsa + ed << "h" << 2222
        << QStringList{"ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa"} << ed + ecdsa + rsa;
    // Other servers' lines, hashed names and comments stay, after the server's own lines.
    const QByteArray other = "h ssh-ed25519 AAAAx\n|1|salt|hash ssh-ed25519 AAAAy\n# note\n";
    QTest::newRow("others kept") << other + rsa << "h" << 2222 << QStringList{"ssh-rsa"}
                                 << rsa + other;
    // The first line of other is 20 bytes with its newline, so mid(20) is the hashed name and the
    // note. At port 22 the bare h line matches, and the [h]:2222 line counts as another server's.
    QTest::newRow("port 22 has no brackets")
        << other + rsa << "h" << 22 << QStringList{"ssh-ed25519"}
        << "h ssh-ed25519 AAAAx\n" + other.mid(20) + rsa;
    // The host is passed with its brackets here and must match just as the bare h does.
    QTest::newRow("one of several names")
        << QByteArray("a,[h]:2222,b ssh-rsa AAAAr\n[h]:2222 ssh-ed25519 AAAAd\n") << "[h]" << 2222
        << QStringList{"ssh-ed25519", "ssh-rsa"}
        << QByteArray("[h]:2222 ssh-ed25519 AAAAd\na,[h]:2222,b ssh-rsa AAAAr\n");
    QTest::newRow("revoked is no key to ask for")
        << QByteArray("@revoked [h]:2222 ssh-ed25519 AAAAd\n") + rsa << "h" << 2222
        << QStringList{"ssh-rsa"} << rsa + "@revoked [h]:2222 ssh-ed25519 AAAAd\n";
    QTest::newRow("unknown to libssh2")
        << QByteArray("[h]:2222 sk-ssh-ed25519@openssh.com AAAAs\n") + rsa << "h" << 2222
        << QStringList{"ssh-rsa"} << rsa + "[h]:2222 sk-ssh-ed25519@openssh.com AAAAs\n";
}

void SshKnownHostsTest::strongestFirst()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, host);
    QFETCH(int, port);
    const SshKnownHosts known(file, host, port);
    QTEST(known.keyTypes(), "types");
    QTEST(known.strongestFirst(), "reordered");
}
