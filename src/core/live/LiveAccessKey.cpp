#include "LiveAccessKey.h"

#include <QRandomGenerator>

namespace LiveAccessKey {

QByteArray generate()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

// Every byte of the longer text is looked at, whatever the answer: a wrong key takes as
// long to refuse as one that differs only in its last digit.
bool matches(QByteArrayView given, QByteArrayView key)
{
    if (key.isEmpty())
        return false;
    const qsizetype length = qMax(given.size(), key.size());
    unsigned difference = given.size() == key.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char a = i < given.size() ? uchar(given[i]) : 0;
        const unsigned char b = i < key.size() ? uchar(key[i]) : 0;
        difference |= unsigned(a ^ b);
    }
    return difference == 0;
}

} // namespace LiveAccessKey
