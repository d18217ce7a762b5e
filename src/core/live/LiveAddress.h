#pragma once

#include <QHostAddress>
#include <QString>

// The address to give viewers for a server bound to `bound`: itself, or for every address
// (the local network) this computer's first address on it, as a phone would reach it.
namespace LiveAddress {

QString shown(const QHostAddress &bound);

} // namespace LiveAddress
