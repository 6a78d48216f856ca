// Registry directors over the settings store and the password scrambler.
#include <gtest/gtest.h>

#include "framework/db/registrydirector.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace framework::db;

namespace {

TEST(Scrambler, EveryByteComesBackAtTheSameLength) {
    QByteArray all;
    // The counter is an int because a char could not hold all 256 values, and the loop would not
    // end at 255.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(EncryptBytes(one).size(), 1);
        EXPECT_EQ(DecryptBytes(EncryptBytes(one)), one) << b;
        all.append(char(b));
    }
    EXPECT_EQ(DecryptBytes(EncryptBytes(all)), all);
    // Only the whole run of 256 bytes has to differ from its input; a single byte is not required
    // to change.
    EXPECT_NE(EncryptBytes(all), all);
    EXPECT_TRUE(EncryptBytes({}).isEmpty());
    // Nine characters but twelve UTF-8 bytes, so the size check below shows that length is kept in
    // QString characters and not in encoded bytes.
    const QString text = QString::fromUtf8("p\u20acss'w\u00f6rd");
    EXPECT_EQ(Encrypt(text).size(), text.size());
    EXPECT_EQ(Decrypt(Encrypt(text)), text);
}

class RegistryTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder_;
    QStringList runs_;
    void SetUp() override {
        // The hook is shared by the process and this lambda holds the fixture's pointer, so
        // TearDown must replace it before the fixture is gone.
        SetupProgram() = [this](const QString& a) {
            runs_ << a;
            if (writeOnRun_ && a == QLatin1String(" kill"))
                writeKey();
            return true;
        };
    }
    // The replacement captures nothing, so it can stay in place after the fixture has been
    // destroyed.
    void TearDown() override { SetupProgram() = [](const QString&) { return false; }; }
    void writeKey() {
        auto& m = platform::SettingsStore::machine();
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("SITE01"));
        m.writeInteger(kPalomirKey, QStringLiteral("Port"), 5432);
        m.writeDouble(kPalomirKey, QStringLiteral("Ratio"), 0.5);
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(QStringLiteral("s3cret")));
    }
    bool writeOnRun_ = false;
};

TEST_F(RegistryTest, SettingsPresentRunNoProgram) {
    writeKey();
    TVeyraRegistryDirector d;
    EXPECT_TRUE(d.Direct(true, false));
    EXPECT_TRUE(runs_.isEmpty());
    EXPECT_EQ(d.FieldValue(QStringLiteral("servername")), QStringLiteral("SITE01"));
    EXPECT_EQ(d.FieldValue(QStringLiteral("Port")), QStringLiteral("5432"));
    // An integer is given back as text, but the stored double 0.5 reads as an empty string.
    EXPECT_EQ(d.FieldValue(QStringLiteral("Ratio")), QString());
    EXPECT_EQ(d.GetPassword(), QStringLiteral("s3cret"));
    EXPECT_FALSE(d.Save()); // read-only
}

TEST_F(RegistryTest, SetupProgramRunsAsTheSettingsAsk) {
    struct Case {
        const char* what;
        bool present, writtenByKill, force;
        // The exact arguments in order, each with its leading space. The hook answers true in
        // every row, so the false result of the second row comes from the key that is still
        // missing.
        QStringList runs;
        bool result;
    } cases[] = {
        {"missing, made by the first run", false, true, false, {QStringLiteral(" kill")}, true},
        {"missing, still missing", false, false, false, {QStringLiteral(" kill"), QStringLiteral(" connection")}, false},
        {"present but forced", true, false, true, {QStringLiteral(" connection")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store outlives one pass of the loop; without this the key written in the first case
        // would still be there for the second.
        platform::SettingsStore::machine().removeKey(kPalomirKey);
        if (c.present)
            writeKey();
        writeOnRun_ = c.writtenByKill;
        runs_.clear();
        TVeyraRegistryDirector d;
        EXPECT_EQ(d.Direct(true, c.force), c.result);
        EXPECT_EQ(runs_, c.runs);
    }
}

TEST_F(RegistryTest, CacheAndStoreStaySeparateUntilSave) {
    TRegistryDirector d;
    d.SetRootKeyCURRENT_USER();
    ASSERT_TRUE(d.Load(QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms"), true));
    // False is no failure here: the value is now in the cache, and the Save below carries it to
    // the store.
    EXPECT_FALSE(d.SetValue(QStringLiteral("Left"), QStringLiteral("10")));
    EXPECT_FALSE(d.RegFieldExists(QStringLiteral("Left")));
    EXPECT_TRUE(d.Save());
    EXPECT_EQ(d.RegFieldValue(QStringLiteral("Left")), QStringLiteral("10"));
    // The field already holds 10, so 99 is not taken, yet the call still answers true.
    EXPECT_TRUE(d.SetValueIfEmpty(QStringLiteral("Left"), QStringLiteral("99")));
    EXPECT_EQ(d.FieldValue(QStringLiteral("LEFT")), QStringLiteral("10"));
    // This deletes from the store alone; the cached 10 can still be read afterwards.
    EXPECT_TRUE(d.RegFieldDelete(QStringLiteral("Left")));
    EXPECT_EQ(d.FieldValue(QStringLiteral("Left")), QStringLiteral("10"));
    TParameterDirector p(QStringLiteral("\\"));
    EXPECT_EQ(p.ValueByNumber(0), QString());
    EXPECT_EQ(p.ValueByNumber(1), QString());
}

} // namespace
