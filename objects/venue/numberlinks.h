#pragma once
// Lists of links that each name one object by a number (a category's
// logical number, a price level's ID; number(link) gives it): the list's
// numbers as a text, the test for a number already linked, and the list
// set from numbers. Removed links are still the list's: listed, found and
// kept until the list is read again.
//
// Threads: as the list's owner's.

#include <QList>
#include <QString>
#include <QStringList>

namespace objects::venue {

// The links' numbers in list order, joined by commas: "3,7,9".
template <class TLink, class TMgr, class N>
QString LinkNumberList(const TMgr& m, N number) {
    QStringList parts;
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        parts << QString::number(number(*static_cast<const TLink*>(o.get())));
    return parts.join(QLatin1Char(','));
}

// Whether a link (removed or not) has that number.
template <class TLink, class TMgr, class N>
bool LinksNumber(const TMgr& m, qint32 n, N number) {
    return m.FirstWhere([&](const TLink& l) { return number(l) == n; }) != nullptr;
}

// Every link whose number is not among numbers marked removed, then
// add(n) for each number in turn; the list is marked changed.
template <class TLink, class TMgr, class N, class A>
void SetLinkNumbers(TMgr& m, const QList<qint32>& numbers, N number, A add) {
    {
        auto g = m.LockList();
        for (const auto& o : m.GetList())
            if (!numbers.contains(number(*static_cast<const TLink*>(o.get()))) && !o->IsRemoved())
                o->SetRemoved();
    }
    for (qint32 n : numbers)
        add(n);
    m.SetChanged();
}

} // namespace objects::venue
