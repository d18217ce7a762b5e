/*
 * Picks the address text to show for a server, asking the network interfaces only when it is bound
 * to a wildcard address.
 */
#include "LiveAddress.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace LiveAddress {

QString shown(const QHostAddress &bound)
{
    // IPv6 gets brackets so that a port can follow: ::1 becomes [::1].
    if (bound != QHostAddress::Any && bound != QHostAddress::AnyIPv4
        && bound != QHostAddress::AnyIPv6)
        return bound.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + bound.toString() + u']'
                                                                 : bound.toString();
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QHostInfo::localHostName();
}

} // namespace LiveAddress
