#pragma once
// The ways a stored file gets damaged (a cut write, a full disk, a stray
// program, a failing medium), made from a good file the same way every run,
// and a look across a folder for bytes that must not have been lost.

#include <cstdint>
#include <random>
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

namespace testsupport {

enum class Damage { Empty, Short, OneByteShort, RandomSameSize, RandomDoubleSize, JunkAppended, FlippedBytes };

struct DamageCase {
    Damage damage;
    const char* name;
};

inline constexpr DamageCase kDamageCases[] = {
    {Damage::Empty, "empty"},
    {Damage::Short, "short"},
    {Damage::OneByteShort, "one byte short"},
    {Damage::RandomSameSize, "random, same size"},
    {Damage::RandomDoubleSize, "random, double size"},
    {Damage::JunkAppended, "junk appended"},
    {Damage::FlippedBytes, "flipped bytes"},
};

inline QByteArray randomBytes(qsizetype n, uint32_t seed) {
    std::mt19937 gen(seed);
    QByteArray out(n, '\0');
    for (char& c : out) c = char(gen() & 0xFF);
    return out;
}

inline QByteArray damaged(const QByteArray& good, Damage d) {
    switch (d) {
    case Damage::Empty: return {};
    case Damage::Short: return good.left(good.size() / 3);
    case Damage::OneByteShort: return good.left(good.size() - 1);
    case Damage::RandomSameSize: return randomBytes(good.size(), 31);
    case Damage::RandomDoubleSize: return randomBytes(2 * good.size(), 32);
    case Damage::JunkAppended: return good + randomBytes(21, 33);
    case Damage::FlippedBytes: {
        QByteArray out = good;
        for (qsizetype i = 0; i < out.size(); i += 7) out[i] = char(out[i] ^ 0xFF);
        return out;
    }
    }
    return good;
}

// True when some file under folder holds exactly these bytes.
inline bool bytesKeptUnder(const QString& folder, const QByteArray& bytes) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.size() == bytes.size() && f.open(QIODevice::ReadOnly) && f.readAll() == bytes) return true;
    }
    return false;
}

} // namespace testsupport
