/*
 * Tests how the Access provider chooses an engine from a file's first bytes and how selects on Jet
 * 3 and Jet 4 sample databases return rows and fields by name. Each test works in its own
 * temporary folder. copyOf puts a writable copy of a sample there, connect points the fixture's
 * connection at a file in that folder, and column runs a select and collects one field from every
 * row. Tests that need a sample skip when the sample helper found none. Engine failures are
 * expected as DbError, with nothing written to stderr and the connection still usable afterwards.
 */
#include "platform/access_provider.h"
#include "support/jet_samples.h"
#include "support/library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AccessProviderTest : public ::testing::Test {
  protected:
    // The Access connection the program uses for "kxzd.dbx", on a file of this test's folder.
    TUniConnection &connect(const QString &name) {
        db.ProviderName = QStringLiteral("Access");
        db.Database = dir.filePath(name);
        // connect only configures and never calls Connect. The tests that read just open a query,
        // and opening it connects the connection.
        db.SpecificOptions.insert(QStringLiteral("Access.UseUnicode"), QStringLiteral("True"));
        return db;
    }
    // A copy of a sample in this test's folder, so a test may change it.
    QString copyOf(const JetSample &sample, const QString &name) {
        const QString target = dir.filePath(name);
        QFile::copy(sample.path, target);
        // A sample may be read-only, so owner read and write are set to let tests such as the Jet
        // 4 one rewrite the copy.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }
    // Returns the field's text from each row in row order, so an empty list means no row matched.
    // An error from Open reaches the caller as DbError.
    QStringList column(const QString &sql, const QString &field) {
        TUniQuery q(&db);
        q.SQL.Clear();
        q.SQL.Add(sql);
        q.Open();
        QStringList values;
        for (; !q.Eof(); q.Next())
            values << q.FieldByName(field).AsString();
        q.Close();
        return values;
    }
    // dir is declared before db, so db is destroyed first and lets go of the file before the
    // folder is removed.
    QTemporaryDir dir;
    TUniConnection db;
};

// Used as a statement right after a sample is fetched. It skips the test, with the helper's error
// text, when the sample has no path.
#define REQUIRE_SAMPLE(sample)                                                                     \
    if ((sample).path.isEmpty())                                                                   \
    GTEST_SKIP() << "Debian sample not available: " << (sample).error.toStdString()

// Only the leading bytes decide. The SQLite text must be followed by its NUL, and the Jet or ACE
// text must come after four leading bytes. ACE files also count as Jet.
TEST_F(AccessProviderTest, TheFileSignatureDecidesTheEngine) {
    struct Case {
        const char *name;
        QByteArray head;
        AccessFileKind kind;
    } cases[] = {
        {"sqlite", QByteArrayLiteral("SQLite format 3\0rest of the header"),
         AccessFileKind::Sqlite},
        {"jet", QByteArrayLiteral("\0\1\0\0Standard Jet DB\0\0\0\0"), AccessFileKind::Jet},
        {"ace", QByteArrayLiteral("\0\1\0\0Standard ACE DB\0\2\0\0"), AccessFileKind::Jet},
        {"sqlite-without-nul", QByteArrayLiteral("SQLite format 3 but not really"),
         AccessFileKind::Unknown},
        {"jet-at-wrong-offset", QByteArrayLiteral("Standard Jet DB\0\0\0\0\0"),
         AccessFileKind::Unknown},
        {"text", QByteArrayLiteral("之乎者也"), AccessFileKind::Unknown},
        {"empty", QByteArray(), AccessFileKind::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its bytes to a file named after the case, so a failure's trace names
        // the file.
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.head);
        f.close();
        EXPECT_EQ(accessFileKind(path), c.kind);
    }
    // Anything that is not a regular file, whether absent or a folder, is Missing rather than
    // Unknown.
    EXPECT_EQ(accessFileKind(dir.filePath(QStringLiteral("missing.dbx"))), AccessFileKind::Missing);
    EXPECT_EQ(accessFileKind(dir.path()), AccessFileKind::Missing); // a folder is no file
}

TEST_F(AccessProviderTest, AFileThatIsNeitherAccessNorSqliteIsAnErrorAndMissingOneToo) {
    QFile f(dir.filePath(QStringLiteral("kxzd.dbx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 zero bytes make a file that exists but carries neither signature.
    f.write(QByteArray(4096, '\0'));
    f.close();
    connect(QStringLiteral("kxzd.dbx"));
    try {
        db.Connect();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not an Access or SQLite file")))
            << e.what();
    }
    // A failed Connect leaves the connection closed.
    EXPECT_FALSE(db.Connected());

    connect(QStringLiteral("nothing-here.dbx"));
    try {
        db.Connect();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("file not found"))) << e.what();
    }
    // Connecting to a name that does not exist creates no file.
    EXPECT_FALSE(QFile::exists(db.Database)); // nothing is created
}

TEST_F(AccessProviderTest, Jet3FileAnswersSelectsByName) {
    const JetSample sample = jet3Sample();
    REQUIRE_SAMPLE(sample);
    copyOf(sample, QStringLiteral("kxzd.dbx"));
    connect(QStringLiteral("kxzd.dbx"));
    struct Case {
        const char *sql;
        QStringList ids;
    } cases[] = {
        {"select * from FPdev where id=3", {"3"}},
        // Measured: a quoted number does not match an integer column (no error, no row).
        {"select * from FPdev where id='3'", {}},
        {"select id from FPdev where UserName='Carl-Eric Codere' ", {"3"}},
        // The lookup of a text column is read row by row by the provider itself: names in any
        // case, a doubled quote is one quote inside the text, no partial or case-blind match.
        {"select * from FPdev where UserName='Carl-Eric Codere' ", {"3"}},
        {"SELECT * FROM fpdev WHERE username = 'Carl-Eric Codere';", {"3"}},
        {"select * from FPdev where UserName='O''Neil'", {}},
        {"select * from FPdev where UserName='Carl-Eric' ", {}},
        {"select * from FPdev where UserName='carl-eric codere' ", {}},
        {"select * from FPdev where UserName='' ", {}},
        {"select id, UserName from FPdev where UserName like '%Mantione%'", {"4"}},
        {"select * from fpdev limit 2", {"1", "2"}},
        {"select * from FPdev where id>6", {"7", "8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // The field is asked for as ID, while the rows below read it as id. Field names match
        // regardless of case.
        EXPECT_EQ(column(QString::fromUtf8(c.sql), QStringLiteral("ID")), c.ids);
    }

    TUniQuery q(&db);
    q.SQL.Add(QStringLiteral("select * from FPdev where id=1"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    // FPdev has three columns in this sample, and only one row has id 1.
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("username")).AsString(),
              QStringLiteral("Michael Van Canneyt"));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("UserName")).IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(AccessProviderTest, Jet4FileReturnsAndMatchesChineseText) {
    const JetSample sample = jet4Sample();
    REQUIRE_SAMPLE(sample);
    const QString path = copyOf(sample, QStringLiteral("kxzd.dbx"));
    // Jet 4 keeps this text as UTF-16: put eight Chinese characters in place of "12345678".
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray data = f.readAll();
    // The raw bytes of s's UTF-16 units, two bytes per unit in host order, used to find and
    // overwrite text inside the file.
    const auto utf16 = [](const QString &s) {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    const QString chinese = QStringLiteral("之乎者也矣焉哉兮");
    const qsizetype at = data.indexOf(utf16(QStringLiteral("12345678")));
    ASSERT_GE(at, 0);
    // Both strings are eight UTF-16 units, so 16 bytes are replaced by 16. The file keeps its size
    // and every offset in it.
    data.replace(at, 16, utf16(chinese));
    f.seek(0);
    // Writing from offset 0 overwrites the file in place with the changed bytes.
    f.write(data);
    f.close();

    connect(QStringLiteral("kxzd.dbx"));
    const QString statement =
        QStringLiteral("select * from Monitor_Authenticate where LinePassword='") + chinese +
        QStringLiteral("' ");
    TUniQuery q(&db);
    q.SQL.Add(statement);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("LinePassword")).AsString(), chinese);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("EMail_Address")).AsString(),
              QStringLiteral("nobody@sunnyline.co.za"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Comment"))
                    .AsString()
                    .startsWith(QStringLiteral("Example Circuit")));
    q.Next();
    EXPECT_TRUE(q.Eof());
    // A one-character prefix of the stored text finds no row, because equality is exact. A like
    // pattern with % around part of the text finds row 1.
    EXPECT_EQ(column(QStringLiteral("select ID from Monitor_Authenticate where LinePassword='之' "),
                     "ID"),
              QStringList());
    EXPECT_EQ(column(QStringLiteral(
                         "select ID from Monitor_Authenticate where LinePassword like '%者也%'"),
                     "ID"),
              QStringList{"1"});
}

// Each bad statement must raise DbError with the engine's message, leave stderr empty and fail
// again through ExecSQL. This provider reports even a delete as a syntax error.
TEST_F(AccessProviderTest, EngineFailuresBecomeErrorsAndNothingReachesStderr) {
    const JetSample sample = jet3Sample();
    REQUIRE_SAMPLE(sample);
    copyOf(sample, QStringLiteral("kxzd.dbx"));
    connect(QStringLiteral("kxzd.dbx"));
    struct Case {
        const char *sql;
        const char *message;
    } cases[] = {
        {"select * from FPdev where UserName='O'Neil'", "syntax error"},
        {"select * from FPdev where UserName=\"x\"", "syntax error"},
        {"select * from kxzd where a='之' ", "kxzd is not a table"},
        {"select nosuch from FPdev", "Column nosuch not found"},
        {"delete from FPdev", "syntax error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TUniQuery q(&db);
        q.SQL.Add(QString::fromUtf8(c.sql));
        // Stderr is captured only around Open, so any diagnostic the engine prints while failing
        // makes the check below fail.
        testing::internal::CaptureStderr();
        try {
            q.Open();
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_THROW(q.ExecSQL(), DbError);
    }
    // The connection is still usable after its failures.
    EXPECT_EQ(column(QStringLiteral("select * from FPdev where id=8"), "id"), QStringList{"8"});
}

// TestLibrary fills the library's own SQLite kxzd.dbx in the folder. The scope ends it before the
// Access connection opens the same file, which its signature then sends to SQLite.
TEST_F(AccessProviderTest, TheImportersSqliteCopyIsReadWithTheSameStatements) {
    {
        TestLibrary library(dir.path());
        library.exec(
            QStringLiteral("kxzd.dbx"),
            QStringLiteral(
                "insert into kxzd (a,yin,uc,b,d) values ('之','zhī','4E4B','【子集上】','又'),"
                "('𠀀','','20000','【補遺】',''),('乎','hū','4E4E','','')"));
    }
    connect(QStringLiteral("kxzd.dbx"));
    TUniQuery q(&db);
    // The statement keeps the same shape the program sends to a Jet file, trailing space included.
    q.SQL.Add(QStringLiteral("select * from kxzd where a='之' "));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("yin")).AsString(), QStringLiteral("zhī"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("uc")).AsString(), QStringLiteral("4E4B"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("【子集上】"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("d")).AsString(), QStringLiteral("又"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    // A character outside the Basic Multilingual Plane matches too.
    EXPECT_EQ(column(QStringLiteral("select * from kxzd where a='𠀀' "), "b"),
              QStringList{"【補遺】"});
}

} // namespace
