/*
 * Runs one insert or update on a thread of its own and reports whether it succeeded. The base
 * class handles the thread, connection and errors, while each subclass supplies a statement and
 * its values. Those two belong together: values are listed in the order of the question marks.
 */
#include "libs/language/languagewriters.h"

#include <thread>

namespace language {

bool LanguageWriterThread::Run(platform::LocalDatabase& db) {
    std::thread t([&] { Execute(db); });
    // The join makes written_ and error_ readable without a lock, and keeps db and this object in
    // use only while the caller waits.
    t.join();
    return written_;
}

void LanguageWriterThread::Execute(platform::LocalDatabase& db) {
    try {
        PrepareConnection(db);
        db.exec(statement(), values());
        // Reached only when neither the set-up nor the statement threw.
        written_ = true;
    } catch (const platform::LocalTableError& e) {
        error_ = e.message();
    } catch (const std::exception& e) {
        error_ = QString::fromLocal8Bit(e.what());
    }
    try {
        // Runs after a failed write too.
        db.closeThreadConnection();
    } catch (...) {
        // The write is decided; a connection that will not close goes with
        // the thread.
    }
}

QString DefaultStringsAddThread::statement() const {
    return QStringLiteral("INSERT INTO DefaultStringsTable (ID, String) VALUES (?, ?)");
}
QVariantList DefaultStringsAddThread::values() const { return {ID, Text}; }

QString DefaultStringsEditThread::statement() const {
    return QStringLiteral("UPDATE DefaultStringsTable SET String = ? WHERE ID = ?");
}
QVariantList DefaultStringsEditThread::values() const { return {Text, ID}; }

QString LanguageStringsAddThread::statement() const {
    return QStringLiteral("INSERT INTO LanguageStringsTable (ID, String, LanguageID) VALUES (?, ?, ?)");
}
QVariantList LanguageStringsAddThread::values() const { return {ID, Text, LanguageID}; }

QString LanguageStringsEditThread::statement() const {
    return QStringLiteral("UPDATE LanguageStringsTable SET String = ? WHERE ID = ? AND LanguageID = ?");
}
QVariantList LanguageStringsEditThread::values() const { return {Text, ID, LanguageID}; }

QString LanguagesAddThread::statement() const {
    return QStringLiteral("INSERT INTO LanguagesTable (ID, Name) VALUES (?, ?)");
}
QVariantList LanguagesAddThread::values() const { return {ID, Text}; }

} // namespace language
