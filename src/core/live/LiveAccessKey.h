#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The key every request to the live view must carry: 128 random bits, written as 32 hex
// digits so that it fits a link (`?key=`) and a password field alike.
namespace LiveAccessKey {

QByteArray generate();

// Whether `given` is the key, in a time that does not depend on where they first differ.
bool matches(QByteArrayView given, QByteArrayView key);

} // namespace LiveAccessKey
