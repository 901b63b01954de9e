#include "framework/IccProfileId.h"

#include <QCryptographicHash>

#include <cstring>

bool computeIccProfileId(const uint8_t* profile, size_t size, uint8_t id[kIccProfileIdSize])
{
    if (!profile || size < kIccHeaderSize)
        return false;
    // The header goes in as a copy with the excluded fields cleared; the rest
    // is hashed where it lies.
    uint8_t header[kIccHeaderSize];
    std::memcpy(header, profile, kIccHeaderSize);
    std::memset(header + 44, 0, 4);
    std::memset(header + 64, 0, 4);
    std::memset(header + kIccProfileIdOffset, 0, kIccProfileIdSize);

    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(reinterpret_cast<const char*>(header), int(kIccHeaderSize));
    const char* rest = reinterpret_cast<const char*>(profile + kIccHeaderSize);
    size_t left = size - kIccHeaderSize;
    while (left > 0) { // addData takes an int length
        const int piece = left > (size_t(1) << 30) ? (1 << 30) : int(left);
        md5.addData(rest, piece);
        rest += piece;
        left -= size_t(piece);
    }
    const QByteArray digest = md5.result();
    std::memcpy(id, digest.constData(), kIccProfileIdSize);
    return true;
}

QByteArray computeIccProfileId(const QByteArray& profile)
{
    uint8_t id[kIccProfileIdSize];
    if (!computeIccProfileId(reinterpret_cast<const uint8_t*>(profile.constData()), size_t(profile.size()), id))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(id), int(kIccProfileIdSize));
}

bool stampIccProfileId(uint8_t* profile, size_t size)
{
    uint8_t id[kIccProfileIdSize];
    if (!computeIccProfileId(profile, size, id))
        return false;
    std::memcpy(profile + kIccProfileIdOffset, id, kIccProfileIdSize);
    return true;
}

bool stampIccProfileId(QByteArray& profile)
{
    if (size_t(profile.size()) < kIccHeaderSize)
        return false;
    return stampIccProfileId(reinterpret_cast<uint8_t*>(profile.data()), size_t(profile.size()));
}
