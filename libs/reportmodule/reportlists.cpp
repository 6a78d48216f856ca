#include "libs/reportmodule/reportlists.h"

#include <stdexcept>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "platform/localtables.h"

namespace reportmodule {

const PickListSource& SourceOf(PickList list) {
    static const PickListSource sources[PickListCount] = {
        {"tblLocation", "ID", "Description", "", 255, false},
        {"tblCategory", "ID", "Description", "", 255, true},
        {"Clerks", "ID", "Name", "", 60000, true},
        {"tblStockFamily", "ID", "Name", "", 20000, true},
        {"tblPLV", "ID", "Description", "", 12, true},
        {"tblGroup", "ID", "Description", "", 255, false},
        {"tblCustomer", "ID", "Name", "MemberType", 20000, true},
        {"tblMemberType", "ID", "Name", "", 255, false},
        {"tblTill", "ID", "Description", "", 65535, true},
    };
    return sources[int(list)];
}

std::vector<ReportListItem>& ListArray(PickList list) {
    static std::vector<ReportListItem> arrays[PickListCount];
    auto& a = arrays[int(list)];
    if (a.empty()) a.resize(size_t(SourceOf(list).capacity));
    return a;
}

namespace {

void load(QSqlDatabase& db, const QString& table, const QString& idField, const QString& extraField, int& count,
          std::vector<ReportListItem>& list, const QString& nameField, bool indirect) {
    using platform::quoteName;
    QString sql = QStringLiteral("SELECT %1, %2").arg(quoteName(idField), quoteName(nameField));
    if (!extraField.isEmpty()) sql += QStringLiteral(", ") + quoteName(extraField);
    sql += QStringLiteral(" FROM %1 ORDER BY %2").arg(quoteName(table), quoteName(idField));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw std::runtime_error(q.lastError().text().toStdString());

    for (ReportListItem& item : list) item = ReportListItem();
    const int capacity = int(list.size());
    int stored = 0;
    int last = -1;
    bool zeroSeen = false;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (id < 0) continue;
        int index;
        if (indirect) {
            index = stored;
        } else {
            index = zeroSeen || id == 0 ? id : id - 1;
            if (id == 0) zeroSeen = true;
        }
        if (index < 0 || index >= capacity) continue;
        ReportListItem& item = list[size_t(index)];
        item.ID = id;
        item.Name = q.value(1).toString().left(MaxListName);
        item.Extra = extraField.isEmpty() ? 0 : q.value(2).toInt();
        ++stored;
        last = index;
    }
    if (q.lastError().isValid()) throw std::runtime_error(q.lastError().text().toStdString());
    count = indirect ? stored : last + 1;
}

} // namespace

void LoadDBTableItems(QSqlDatabase& db, const QString& table, const QString& idField, const QString& extraField,
                      int& count, std::vector<ReportListItem>& list, const QString& nameField) {
    load(db, table, idField, extraField, count, list, nameField, false);
}

void LoadDBTableItemsIndirect(QSqlDatabase& db, const QString& table, const QString& idField,
                              const QString& extraField, int& count, std::vector<ReportListItem>& list,
                              const QString& nameField) {
    load(db, table, idField, extraField, count, list, nameField, true);
}

} // namespace reportmodule
