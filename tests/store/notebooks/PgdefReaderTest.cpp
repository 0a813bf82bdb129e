/*
 * Checks readPgdefText and readPgdefFile, which read a notebook definition in XML into NoteData
 * with its page and symbol lists. The helpers wrap a fragment in a minimal document: readBook
 * places elements inside book, and readPage places one page_item in a book with section 3, owner
 * 27, code 611 and start page 10. The tests pin down strict text rules: an element path counts
 * only when exactly one element matches, a number must fill its whole text, and a field that fails
 * reads as zero or empty instead of failing the whole read.
 */
#include "store/notebooks/PgdefReader.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using quorvel::store::NoteData;
using quorvel::store::PageData;
using quorvel::store::readPgdefFile;
using quorvel::store::readPgdefText;
using quorvel::store::Rect;

namespace {

NoteData readBook(const std::string& bookChildren)
{
    return readPgdefText("<pgdef><book>" + bookChildren + "</book></pgdef>");
}

PageData readPage(const std::string& attributes)
{
    const NoteData note = readPgdefText("<pgdef><book><section>3</section><owner>27</owner><code>611</code>"
                                        "<start_page>10</start_page></book>"
                                        "<pages><page_item " + attributes + "/></pages></pgdef>");
    EXPECT_EQ(note.pageList.size(), 1u);
    // Falls back to a default page, so a missing page fails the count check above instead of
    // reading past the end.
    return note.pageList.empty() ? PageData{} : note.pageList.front();
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

} // namespace

TEST(PgdefReader, ReadsAWholeNotebookDefinition)
{
    const NoteData note = readPgdefText(R"(<?xml version="1.0" encoding="UTF-8"?>
<pgdef version="2.3.1">
  <book>
    <title> Idea  Pad
</title>
    <section>3</section><owner>27</owner><code>611</code><start_page>1</start_page>
    <segment_info current_sequence="2" ignored="x"/>
  </book>
  <pages>
    <page_item number="0" x1="0" y1="0" x2="595.5" y2="842" crop_margin="10,20,30,40" bg_disabled="true"/>
    <page_item number="1" x2="600" y2="800"/>
  </pages>
  <symbols>
    <symbol page="0" page_name="1" x="1.5" y="2.5" width="30" height="40">
      <command name="Email" action="send" param="mail_to"/>
    </symbol>
    <symbol page="0" page_name="1" x="5" y="6" width="500" height="700">
      <command name="Crop" action="crop" param="crop_area_common"/>
    </symbol>
    <symbol page="1" page_name="2" x="7" y="8" width="9" height="10">
      <command param="crop_area_common"/>
    </symbol>
    <symbol page="1" page_name="2"><command param="a"/><command param="b"/></symbol>
  </symbols>
</pgdef>)");

    EXPECT_EQ(note.version, "2.3.1");
    // The title text is kept exactly as written, including its inner spaces and the trailing
    // newline.
    EXPECT_EQ(note.title, " Idea  Pad\n");
    // The book id joins section, owner, code and the current_sequence of segment_info.
    EXPECT_EQ(note.id, "3_27_611_2");
    EXPECT_EQ(note.startPage, 1);

    ASSERT_EQ(note.pageList.size(), 2u);
    const PageData& first = note.pageList[0];
    // The page id is number 0 plus start_page 1; the second page, number 1, gets 2.
    EXPECT_EQ(first.id, "3_27_611_1");
    EXPECT_EQ(first.pageId, 1);
    EXPECT_FLOAT_EQ(first.x2, 595.5f);
    EXPECT_FLOAT_EQ(first.y2, 842.0f);
    // crop_margin lists left, right, top and bottom in that order.
    EXPECT_FLOAT_EQ(first.crop_margin_left, 10.0f);
    EXPECT_FLOAT_EQ(first.crop_margin_bottom, 40.0f);
    EXPECT_TRUE(first.bg_disabled);
    EXPECT_EQ(note.pageList[1].id, "3_27_611_2");

    ASSERT_EQ(note.symbolList.size(), 4u);
    // A symbol id ends in its page_name, 1 here, while page keeps the page attribute as a separate
    // field.
    EXPECT_EQ(note.symbolList[0].id, "3_27_611_1");
    EXPECT_EQ(note.symbolList[0].cmdName, "Email");
    EXPECT_EQ(note.symbolList[0].cmdAction, "send");
    EXPECT_EQ(note.symbolList[0].cmdParam, "mail_to");
    EXPECT_FLOAT_EQ(note.symbolList[0].x, 1.5f);
    EXPECT_EQ(note.symbolList[2].page, 1);
    EXPECT_EQ(note.symbolList[2].pageId, 2);
    // More than one command reads as none.
    EXPECT_EQ(note.symbolList[3].cmdParam, "");
    // A symbol without exactly one command still has checked and isEnabled set.
    EXPECT_TRUE(note.symbolList[3].checked);
    EXPECT_TRUE(note.symbolList[3].isEnabled);

    // The first crop_area_common symbol in document order gives the paper size.
    EXPECT_EQ(note.paperSize, (Rect{5, 6, 500, 700}));
}

TEST(PgdefReader, PathsYieldNothingUnlessExactlyOneElementMatches)
{
    struct Case {
        const char* name;
        const char* document;
        const char* id;
        std::size_t pages;
    };
    // Each case gives the expected book id and page count, and requires that no symbols and no
    // paper size come out.
    const Case cases[] = {
        {"two books", "<pgdef><book><section>3</section><title>A</title></book><book/>"
                      "<pages><page_item number='1'/></pages></pgdef>", "0_0_0_0", 1},
        {"two sections", "<pgdef><book><section>3</section><section>4</section><owner>5</owner></book></pgdef>",
         "0_5_0_0", 0},
        {"another root", "<notebook><book><section>3</section></book><pages><page_item/></pages></notebook>",
         "0_0_0_0", 0},
        {"empty text", "", "0_0_0_0", 0},
        {"not well-formed", "<pgdef><book><section>3</section><owner>", "3_0_0_0", 0},
        {"single page", "<pgdef><pages><page_item/></pages></pgdef>", "0_0_0_0", 1},
        {"empty pages", "<pgdef><pages></pages></pgdef>", "0_0_0_0", 0},
        {"two pages elements", "<pgdef><pages><page_item/></pages><pages><page_item/></pages></pgdef>",
         "0_0_0_0", 0},
        {"names are case-sensitive", "<pgdef><Book><section>3</section></Book><pages><Page_item/></pages></pgdef>",
         "0_0_0_0", 0},
        {"DTD entities stay unexpanded",
         "<!DOCTYPE pgdef [<!ENTITY n '42'>]><pgdef><book><section>&n;</section></book></pgdef>", "0_0_0_0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteData note = readPgdefText(c.document);
        // With two books the section is dropped but the page is still read, since only the book
        // path matches twice; the truncated document keeps the section it read before the break,
        // and the repeated section still leaves owner 5.
        EXPECT_EQ(note.id, c.id);
        EXPECT_EQ(note.pageList.size(), c.pages);
        EXPECT_TRUE(note.symbolList.empty());
        EXPECT_FALSE(note.paperSize);
    }
    // Two title elements also give an empty title.
    EXPECT_EQ(readBook("<title>A</title><title>B</title>").title, "");
}

TEST(PgdefReader, IntegersAreStrictDecimalsWithinSixtyFourBits)
{
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Leading zeros and one sign are accepted; spaces, fractions, hex, exponents and doubled or
    // bare signs read as 0, and 2^63 is out of range while -2^63 is kept.
    const Case cases[] = {
        {"3", 3},       {"+3", 3},     {"-3", -3},    {" 3 ", 0},  {"3 ", 0},   {"", 0},
        {"3.0", 0},     {"0x10", 0},   {"+-3", 0},    {"+", 0},    {"-", 0},    {"1e3", 0},
        {"007", 7},     {"9223372036854775807", kMax},
        {"9223372036854775808", 0},    {"-9223372036854775808", kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readBook(std::string("<section>") + c.text + "</section>").section, c.value);
        // The same rules hold for attribute values.
        EXPECT_EQ(readBook(std::string("<segment_info current_sequence='") + c.text + "'/>").segmentId, c.value);
    }
    EXPECT_EQ(readBook("<section><![CDATA[12]]></section>").section, 12);
    // Text split by CDATA or by a comment is joined before parsing, giving 12 in both cases.
    EXPECT_EQ(readBook("<section>1<!-- a comment -->2</section>").section, 12);
}

TEST(PgdefReader, FloatsAreWholeTextsInTheCLocale)
{
    struct Case {
        const char* text;
        float value;
    };
    // Exponents and a leading dot are accepted; any space, comma or trailing text reads as 0,
    // including a newline written as the character reference &#10;.
    const Case cases[] = {
        {"595.5", 595.5f}, {"-2", -2.0f}, {"+2", 2.0f}, {"1e3", 1000.0f}, {".5", 0.5f},
        {" 1", 0},         {"1 ", 0},     {"1,5", 0},   {"", 0},          {"abc", 0},
        {"1.5x", 0},       {"&#10;1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(readPage(std::string("x2='") + c.text + "'").x2, c.value);
    }
}

TEST(PgdefReader, PageIdAddsTheStartPageToTheNumber)
{
    struct Case {
        const char* attributes;
        std::int64_t pageId;
        const char* id;
    };
    // Number 5 plus start page 10 gives 15, and an unreadable number counts as 0 and gives 10, but
    // with no number attribute the page id stays 0; -10 + 10 = 0, and adding 10 to the largest
    // 64-bit value would overflow, so it gives 0.
    const Case cases[] = {
        {"number='5'", 15, "3_27_611_15"},
        {"number='abc'", 10, "3_27_611_10"},
        {"", 0, "3_27_611_0"},
        {"number='-10'", 0, "3_27_611_0"},
        {"number='9223372036854775807'", 0, "3_27_611_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const PageData page = readPage(c.attributes);
        EXPECT_EQ(page.pageId, c.pageId);
        EXPECT_EQ(page.id, c.id);
    }
}

TEST(PgdefReader, CropMarginNeedsExactlyFourPartsBeforeBackgroundIsRead)
{
    struct Case {
        const char* attributes;
        float left, right, top, bottom;
        bool bgDisabled;
    };
    // Only a value of exactly four comma-separated parts is used, and each part is read as a whole
    // float, so ' 20', an empty part and x each give 0. A wrong part count also skips bg_disabled,
    // which counts only the exact text true.
    const Case cases[] = {
        {"crop_margin='10,20,30,40'", 10, 20, 30, 40, false},
        {"crop_margin='10, 20, 30, 40'", 10, 0, 0, 0, false},
        {"crop_margin='10,20,30' bg_disabled='true'", 0, 0, 0, 0, false},
        {"crop_margin='10,20,30,40,' bg_disabled='true'", 0, 0, 0, 0, false},
        {"crop_margin='1.5,,x,-3' bg_disabled='true'", 1.5f, 0, 0, -3, true},
        {"bg_disabled='true'", 0, 0, 0, 0, true},
        {"bg_disabled='TRUE'", 0, 0, 0, 0, false},
        {"bg_disabled='1'", 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const PageData page = readPage(c.attributes);
        EXPECT_FLOAT_EQ(page.crop_margin_left, c.left);
        EXPECT_FLOAT_EQ(page.crop_margin_right, c.right);
        EXPECT_FLOAT_EQ(page.crop_margin_top, c.top);
        EXPECT_FLOAT_EQ(page.crop_margin_bottom, c.bottom);
        EXPECT_EQ(page.bg_disabled, c.bgDisabled);
    }
}

TEST(PgdefReader, FileThatIsMissingOrNotUtf8GivesNothing)
{
    quorvel::store::test::TempDir temp;
    const auto& folder = temp.path();
    const auto write = [&](const char* name, const std::string& bytes) {
        quorvel::store::test::writeFile(folder / name, bytes);
        return folder / name;
    };

    // Both a missing path and a folder give nothing.
    EXPECT_FALSE(readPgdefFile(folder / "missing.pgdef"));
    EXPECT_FALSE(readPgdefFile(folder));
    // A Latin-1 byte, an overlong encoding and an encoded surrogate are each invalid UTF-8, and
    // each rejects the whole file.
    EXPECT_FALSE(readPgdefFile(write("latin1.pgdef", "<pgdef><book><title>Caf\xE9</title></book></pgdef>")));
    EXPECT_FALSE(readPgdefFile(write("overlong.pgdef", "<pgdef><book><title>\xC0\xAF</title></book></pgdef>")));
    EXPECT_FALSE(readPgdefFile(write("surrogate.pgdef", "<pgdef><book><title>\xED\xA0\x80</title></book></pgdef>")));
    const auto note = readPgdefFile(write("good.pgdef", "<pgdef><book><title>Caf\xC3\xA9</title></book></pgdef>"));
    ASSERT_TRUE(note);
    // Valid UTF-8 comes through byte for byte.
    EXPECT_EQ(note->title, "Caf\xC3\xA9");
}
