// Document settings: copying, the property map, trimming, and the settings
// dictionary in documents of the stand-in host (the saved file checked with
// qpdf).
#include "plugin/Document.h"

#include "base/Exception.h"
#include "plugin/Atoms.h"

#include "host/core/HostError.h"
#include "host/core/HostObjects.h"

#include "HostDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns a plain number into a handle for comparisons. Nothing stands behind it, so such a handle
// must not reach a host call.
PDDoc Handle(std::uintptr_t value)
{
    return reinterpret_cast<PDDoc>(value);
}

}  // namespace

TEST(DocumentTest, DefaultsAndCopiesReferToTheSameHostDocument)
{
    Document document(Handle(0x10));
    EXPECT_EQ(0u, document.Version);
    EXPECT_EQ(0u, document.Permissions);
    EXPECT_EQ(7u, document.AcrobatVersion);
    EXPECT_FALSE(document.DontShowDefaultPwdDlg);
    EXPECT_TRUE(document.LastError.empty());

    // Every field gets a value other than its default, so a field that the assignment left out
    // would show up in the checks below.
    document.Version = 6;
    document.Permissions = 0x804;
    document.AcrobatVersion = 5;
    document.DontShowDefaultPwdDlg = true;
    document.LastError = "refused";
    Document copy(nullptr);
    copy = document;
    EXPECT_EQ(Handle(0x10), copy.PdDoc);
    EXPECT_EQ(6u, copy.Version);
    EXPECT_EQ(0x804u, copy.Permissions);
    EXPECT_EQ(5u, copy.AcrobatVersion);
    EXPECT_TRUE(copy.DontShowDefaultPwdDlg);
    EXPECT_EQ("refused", copy.LastError);

    // Source and target are one object here. An assignment that cleared its target before reading
    // the source would lose "refused".
    Document& self = copy;
    copy = self;
    EXPECT_EQ("refused", copy.LastError);
    EXPECT_EQ(6u, copy.Version);

    // The second document has a null handle and starts at version 0, yet must end at 6, so the
    // version comes neither from a host document nor from the earlier value.
    copy.DetermineDocumentVersion();
    Document fresh(nullptr);
    fresh.DetermineDocumentVersion();
    EXPECT_EQ(6u, fresh.Version);
}

TEST(DocumentTest, CopyToPropertiesReplacesValuesOfAnotherKindAndKeepsOtherEntries)
{
    PropertyMap properties;
    // The key is already taken by a text. The entry has to change its kind, not just its value,
    // before GetUInt32 can give 6.
    properties["Version"].SetString("a text");
    properties["Other"].SetString("kept");
    Document document(nullptr);
    document.Version = 6;
    document.Permissions = 0xF3C;
    document.AcrobatVersion = 6;
    document.DontShowDefaultPwdDlg = true;
    document.CopyToProperties(properties);

    EXPECT_EQ(6u, properties["Version"].GetUInt32());
    EXPECT_EQ(0xF3Cu, properties["Permissions"].GetUInt32());
    EXPECT_EQ(6u, properties["AcrobatVersion"].GetUInt32());
    EXPECT_TRUE(properties["DontShowDefaultPwdDlg"].GetBool());
    EXPECT_EQ("kept", properties["Other"].GetString());
    // Four settings and "Other" make 5. The handle and LastError add no entry, and "Version" is
    // replaced rather than doubled.
    EXPECT_EQ(5u, properties.size());

    Document back(nullptr);
    EXPECT_TRUE(back.CopyFromProperties(properties));
    EXPECT_EQ(6u, back.Version);
    EXPECT_EQ(0xF3Cu, back.Permissions);
    EXPECT_EQ(6u, back.AcrobatVersion);
    EXPECT_TRUE(back.DontShowDefaultPwdDlg);
}

TEST(DocumentTest, CopyFromPropertiesTakesKnownKeysInKeyOrder)
{
    Document document(nullptr);
    // An empty map counts as success and changes nothing: a missing key leaves its field as it
    // was, so AcrobatVersion stays at its default 7.
    EXPECT_TRUE(document.CopyFromProperties(PropertyMap()));
    EXPECT_EQ(0u, document.Version);
    EXPECT_EQ(7u, document.AcrobatVersion);

    PropertyMap large;
    // 12 is taken as it stands, with no check against the known levels. The unknown key does not
    // make the call fail.
    large["AcrobatVersion"].SetUInt32(12);
    large["Unknown"].SetString("ignored");
    EXPECT_TRUE(document.CopyFromProperties(large));
    EXPECT_EQ(12u, document.AcrobatVersion);

    // "AcrobatVersion" < "DontShowDefaultPwdDlg" < "Permissions" < "Version".
    PropertyMap wrong;
    // The third key in order holds the wrong kind. The two before it are valid, and so is
    // "Version" after it, which shows where the copying stops.
    wrong["AcrobatVersion"].SetUInt32(5);
    wrong["DontShowDefaultPwdDlg"].SetBool(true);
    wrong["Permissions"].SetBool(true);
    wrong["Version"].SetUInt32(6);
    Document partial(nullptr);
    try {
        partial.CopyFromProperties(wrong);
        // Reached only when nothing was thrown. FAIL leaves the test at once, so the checks after
        // the handler see only the thrown case.
        FAIL() << "a boolean permission was taken";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(1000, e.GetCode());
    }
    // Nothing is rolled back: the two entries read before the bad one stay in the document, and
    // the later ones are not reached. A caller that catches the exception holds a partly updated
    // document.
    EXPECT_EQ(5u, partial.AcrobatVersion);
    EXPECT_TRUE(partial.DontShowDefaultPwdDlg);
    EXPECT_EQ(0u, partial.Permissions);
    EXPECT_EQ(0u, partial.Version);
}

TEST(DocumentTest, TrimRemovesBlanksAndTabsOnBothSides)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only the outer blanks and tabs go. The two blanks inside "inner  blank" stay, a text of
    // nothing else becomes empty, and line feeds at the ends are kept.
    const Case cases[] = {
        {" \t value \t", "value"}, {"inner  blank", "inner  blank"}, {" \t ", ""}, {"", ""},
        {"\nline\n", "\nline\n"},
    };
    for (const Case& c : cases) {
        vbs::StringBase<char> text(c.in);
        // Trim changes its argument in place and returns that same object. Comparing addresses
        // rules out a trimmed copy, and the next check looks at the argument itself.
        EXPECT_EQ(&text, &Document::Trim(text));
        EXPECT_EQ(c.out, text) << "input \"" << c.in << "\"";
    }
}

namespace {

// A host document of a sample file, closed at the end of the test.
class DocumentDictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host calls below go through the tables that Install sets up, so it has to come
        // first.
        testhost::Install();
        testhost::WriteSamplePdf(mDir.File("sample.pdf"), "dictionary");
        mDoc = testhost::Open(mDir.File("sample.pdf"));
        mCosDoc = PDDocGetCosDoc(mDoc);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp failed, and then the handle can still be
        // null.
        if (mDoc)
            PDDocClose(mDoc);
    }

    CosObj Catalog() { return CosDocGetRoot(mCosDoc); }
    ASAtom Atom(const char* text) { return ASAtomFromString(text); }

    // Puts "VEXASecurity" << "Plimo" settings >> into the catalog.
    void PutSettings(CosObj settings)
    {
        // ASFalse asks for direct objects, so both dictionaries sit inside the catalog. Putting an
        // existing key replaces its value, which lets a loop call this again and again on one
        // document.
        CosObj outer = CosNewDict(mCosDoc, ASFalse, 1);
        CosDictPut(outer, Atom("Plimo"), settings);
        CosDictPut(Catalog(), Atom("VEXASecurity"), outer);
    }
    // Makes the two entries that the cases share. "SNP" is left out, so a test that needs it must
    // add it before PutSettings.
    CosObj SettingsDict(ASInt32 version, ASInt32 perms)
    {
        CosObj inner = CosNewDict(mCosDoc, ASFalse, 4);
        CosDictPut(inner, Atom("V"), CosNewInteger(mCosDoc, ASFalse, version));
        CosDictPut(inner, Atom("Perms"), CosNewInteger(mCosDoc, ASFalse, perms));
        return inner;
    }
    // Gives an object of type CosNull when "Plimo" cannot be reached, so tests can ask for its
    // type without a check first.
    CosObj Stored() { return Document::ReadPlimoDict(mDoc); }

    // TearDown closes the document before the members are destroyed, so the folder outlives the
    // open file.
    testsupport::TempDir mDir;
    PDDoc mDoc = nullptr;
    CosDoc mCosDoc = nullptr;
};

}  // namespace

TEST_F(DocumentDictTest, ReadTakesSnpOnlyFromVersionFourAndOnlyAsBooleanTrue)
{
    struct Case {
        const char* name;
        ASInt32 version;
        int snp;            // -1 absent, 0/1 boolean, 2 the integer 1
        bool before;        // DontShowDefaultPwdDlg before the read
        bool after;
    };
    // At version 3 the entry is not looked at and the flag keeps its value. At 6 and 9 the flag is
    // always overwritten: boolean true gives true, while false, the integer 1 and a missing entry
    // all give false.
    const std::vector<Case> cases = {
        {"v3 keeps true", 3, 1, true, true},
        {"v3 keeps false", 3, 1, false, false},
        {"v6 boolean true", 6, 1, false, true},
        {"v6 boolean false", 6, 0, true, false},
        {"v6 integer one", 6, 2, true, false},
        {"v6 absent", 6, -1, true, false},
        {"v9 read like any", 9, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dictionary for each case replaces the one before, so an "SNP" entry of an earlier
        // case cannot reach a later one.
        CosObj settings = SettingsDict(c.version, 0x804);
        if (c.snp == 0 || c.snp == 1)
            CosDictPut(settings, Atom("SNP"), CosNewBoolean(mCosDoc, ASFalse, c.snp == 1));
        else if (c.snp == 2)
            CosDictPut(settings, Atom("SNP"), CosNewInteger(mCosDoc, ASFalse, 1));
        PutSettings(settings);

        Document document(mDoc);
        // In the version 6 and 9 cases this is the opposite of the expected result, so a read that
        // left the flag alone would fail.
        document.DontShowDefaultPwdDlg = c.before;
        // The compatibility level is not part of the dictionary. 5 differs from the default 7, so
        // a read that reset it would be noticed.
        document.AcrobatVersion = 5;
        EXPECT_TRUE(document.HasVexaSecurity());
        ASSERT_TRUE(document.ReadVexaSecurity());
        EXPECT_EQ(static_cast<std::uint32_t>(c.version), document.Version);
        EXPECT_EQ(0x804u, document.Permissions);
        EXPECT_EQ(c.after, document.DontShowDefaultPwdDlg);
        EXPECT_EQ(5u, document.AcrobatVersion);
        EXPECT_EQ(mDoc, document.PdDoc);
    }
}

TEST_F(DocumentDictTest, MissingOrMistypedSettingsAreNotThere)
{
    Document document(mDoc);
    // Neither value is the default 0. The checks at the end thus show that three failed reads in a
    // row changed nothing.
    document.Version = 2;
    document.Permissions = 7;
    EXPECT_FALSE(document.HasVexaSecurity());
    EXPECT_FALSE(document.ReadVexaSecurity());
    EXPECT_EQ(CosNull, CosObjGetType(Stored()));

    // "Plimo" as an array.
    PutSettings(CosNewArray(mCosDoc, ASFalse, 1));
    // ReadPlimoDict hands out whatever lies under "Plimo" without checking its type, so a caller
    // must check for CosDict itself. HasVexaSecurity and ReadVexaSecurity turn the array down.
    EXPECT_EQ(CosArray, CosObjGetType(Stored()));
    EXPECT_FALSE(document.HasVexaSecurity());
    EXPECT_FALSE(document.ReadVexaSecurity());

    // "VEXASecurity" as an integer.
    CosDictPut(Catalog(), Atom("VEXASecurity"), CosNewInteger(mCosDoc, ASFalse, 1));
    EXPECT_EQ(CosNull, CosObjGetType(Stored()));
    EXPECT_FALSE(document.ReadVexaSecurity());
    EXPECT_EQ(2u, document.Version);
    EXPECT_EQ(7u, document.Permissions);
}

TEST_F(DocumentDictTest, StoreRebuildsTheDictionaryAndWritesSnpOnlyWhenDue)
{
    struct Case {
        const char* name;
        std::uint32_t version;
        bool dontShow;
        bool snpWritten;
    };
    const std::vector<Case> cases = {
        {"v6 with flag", 6, true, true},
        {"v6 without flag", 6, false, false},
        {"v3 with flag", 3, true, false},
        {"v4 with flag", 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier dictionary with an entry of its own.
        CosObj old = SettingsDict(1, 1);
        // Storing must build a new dictionary instead of filling the old one: this entry has to be
        // gone afterwards.
        CosDictPut(old, Atom("Extra"), CosNewInteger(mCosDoc, ASFalse, 42));
        PutSettings(old);

        Document document(mDoc);
        document.Version = c.version;
        // The top bit is set, so the host's signed integer holds -3900. Reading it back into the
        // unsigned field must give the same 32 bits.
        document.Permissions = 0xFFFFF0C4u;
        document.DontShowDefaultPwdDlg = c.dontShow;
        ASSERT_TRUE(document.StoreVexaSecurity());

        CosObj outer = CosDictGet(Catalog(), Atom("VEXASecurity"));
        ASSERT_EQ(CosDict, CosObjGetType(outer));
        EXPECT_EQ(1, CosDictGetCount(outer));
        // Both levels must be direct objects, kept inside the catalog rather than as numbered
        // objects of their own.
        EXPECT_FALSE(CosObjIsIndirect(outer));
        CosObj inner = Stored();
        ASSERT_EQ(CosDict, CosObjGetType(inner));
        EXPECT_FALSE(CosObjIsIndirect(inner));
        // "V" and "Perms" are always written. "SNP" is the third entry, and only when the flag is
        // set and the version is at least 4; a false flag leaves it out rather than storing false.
        EXPECT_EQ(c.snpWritten ? 3 : 2, CosDictGetCount(inner));
        EXPECT_FALSE(CosDictKnown(inner, Atom("Extra")));
        EXPECT_EQ(static_cast<ASInt32>(c.version), CosIntegerValue(CosDictGet(inner, Atom("V"))));
        EXPECT_EQ(static_cast<ASInt32>(0xFFFFF0C4u),
                  CosIntegerValue(CosDictGet(inner, Atom("Perms"))));
        EXPECT_EQ(c.snpWritten, CosDictKnown(inner, Atom("SNP")) != 0);

        Document back(mDoc);
        back.AcrobatVersion = 6;
        ASSERT_TRUE(back.ReadVexaSecurity());
        EXPECT_EQ(c.version, back.Version);
        EXPECT_EQ(0xFFFFF0C4u, back.Permissions);
        // At version 3 the flag is neither written nor read, so it stays at the default false
        // although the stored document had true. Only from version 4 on does it survive the round
        // trip.
        if (c.version >= 4) {
            EXPECT_EQ(c.dontShow, back.DontShowDefaultPwdDlg);
        }
        EXPECT_EQ(6u, back.AcrobatVersion);
    }
}

TEST_F(DocumentDictTest, TypedEntriesAndTheSavedFile)
{
    CosObj dict = CosNewDict(mCosDoc, ASFalse, 4);
    Document document(mDoc);
    // The unsigned value keeps its bits in the signed host integer and therefore comes back as -1.
    document.StoreInteger(mCosDoc, dict, Atom("I"), 0xFFFFFFFFu);
    document.StoreBoolean(mCosDoc, dict, Atom("B"), true);
    // The length 3 is given because the zero byte would otherwise end the text after "a". The
    // comparison below uses the host's length for the same reason.
    document.StoreString(mCosDoc, dict, Atom("S"), vbs::StringBase<char>("a\0b", 3));
    EXPECT_EQ(-1, document.ReadInteger(dict, Atom("I")));
    EXPECT_TRUE(document.ReadBoolean(dict, Atom("B")));
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(CosDictGet(dict, Atom("S")), &length);
    EXPECT_EQ(std::string("a\0b", 3), std::string(bytes, static_cast<std::size_t>(length)));

    document.Version = 6;
    document.Permissions = 0x804;
    document.DontShowDefaultPwdDlg = true;
    // The loose dictionary from above is not linked to the catalog, so the saved file shows only
    // what this call stores.
    ASSERT_TRUE(document.StoreVexaSecurity());
    const std::string saved = mDir.File("saved.pdf");
    PDDocSaveParamsRec params{};
    // The host reads the record by its size field, so this must be set; the other fields start as
    // zero.
    params.size = sizeof(params);
    params.saveFlags = PDSaveFull;
    params.newPath = acrohost::NewPathName(saved);
    PDDocSaveWithParams(mDoc, &params);
    // The path may be released only after the save that uses it. A null file system stands for the
    // default one.
    ASFileSysReleasePath(nullptr, params.newPath);

    const std::string catalog = testsupport::PdfCatalog(saved);
    // The expected text has the permissions in decimal, 0x804 being 2052, and the keys in name
    // order.
    EXPECT_NE(std::string::npos,
              catalog.find("/VEXASecurity << /Plimo << /Perms 2052 /SNP true /V 6 >> >>"))
        << catalog;
}

TEST_F(DocumentDictTest, CatalogThatIsNotADictionaryIsLeftAlone)
{
    // The host answers a null catalog.
    auto& cos = testhost::Table(HFTId::Cos);
    // A lambda without captures converts to a plain function pointer, which is what a table entry
    // takes. The replacement lasts until the next Install; TearDown closes the document through a
    // different entry.
    static CosObj (*nullRoot)(CosDoc) = [](CosDoc) { return CosObj{nullptr, 0}; };
    HOST_SET_ENTRY(cos, CosDocGetRoot, nullRoot);
    Document document(mDoc);
    document.Version = 6;
    // A null catalog is answered with false, or with a null object, and does not raise a host
    // error.
    EXPECT_FALSE(document.StoreVexaSecurity());
    EXPECT_FALSE(document.HasVexaSecurity());
    EXPECT_FALSE(document.ReadVexaSecurity());
    EXPECT_EQ(CosNull, CosObjGetType(Document::ReadPlimoDict(mDoc)));
}
