#pragma once
// The language tables' writers: every row the module adds or changes is
// written by a short-lived thread of its own, which the calling export
// starts and waits for before it goes on, so no two statements ever run on
// the database at once. Each writer opens its own connection on its thread
// and closes it before it ends (a connection never crosses threads).
//
// Texts go into the statements as bound values, exactly as passed (quotes
// and all). Run() answers whether the row was written: a refused statement
// (for instance a language number LanguagesTable already holds) is false,
// and the export reports it to its caller. Writers never throw.

#include <QString>

#include "platform/localtables.h"

namespace language {

class LanguageWriterThread {
public:
    virtual ~LanguageWriterThread() = default;
    // Starts the thread, waits for its end and answers what it wrote.
    bool Run(platform::LocalDatabase& db);
    // The database's error text of a refused write, empty when it was written.
    QString error() const { return error_; }

protected:
    LanguageWriterThread(int id, QString text, int languageID = 0)
        : ID(id), Text(std::move(text)), LanguageID(languageID) {}
    virtual QString statement() const = 0;
    virtual QVariantList values() const = 0;

    const int ID;
    const QString Text;
    const int LanguageID;

private:
    void Execute(platform::LocalDatabase& db);
    bool written_ = false;
    QString error_;
};

// Sets the calling thread's connection up for the module's writes.
void PrepareConnection(platform::LocalDatabase& db);

class DefaultStringsAddThread final : public LanguageWriterThread {
public:
    DefaultStringsAddThread(int id, const QString& text) : LanguageWriterThread(id, text) {}
    QString statement() const override;
    QVariantList values() const override;
};

class DefaultStringsEditThread final : public LanguageWriterThread {
public:
    DefaultStringsEditThread(int id, const QString& text) : LanguageWriterThread(id, text) {}
    QString statement() const override;
    QVariantList values() const override;
};

class LanguageStringsAddThread final : public LanguageWriterThread {
public:
    LanguageStringsAddThread(int id, int languageID, const QString& text) : LanguageWriterThread(id, text, languageID) {}
    QString statement() const override;
    QVariantList values() const override;
};

class LanguageStringsEditThread final : public LanguageWriterThread {
public:
    LanguageStringsEditThread(int id, int languageID, const QString& text)
        : LanguageWriterThread(id, text, languageID) {}
    QString statement() const override;
    QVariantList values() const override;
};

class LanguagesAddThread final : public LanguageWriterThread {
public:
    LanguagesAddThread(int languageID, const QString& name) : LanguageWriterThread(languageID, name) {}
    QString statement() const override;
    QVariantList values() const override;
};

} // namespace language
