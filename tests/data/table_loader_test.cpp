/*
 * Tests how tab-separated text becomes typed rows. Blank lines aside, the first line holds titles,
 * the second the column names and the rest data; ProcessText matches cells to members through the
 * row type's Columns() and converts them by the member's type. A bad cell costs one log line and
 * leaves its member at the default, while text without data lines gives no table at all. Sound
 * rows serve for layout and quoting, Probe rows for conversion, and the captured log is compared
 * with the exact messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataTestEnv.h"
#include "data/SoundManager.h"
#include "data/TableBase.h"

namespace pebblix {
namespace {

// The values run from 0, so the cell "1" in the conversion cases stands for One.
enum class Kind { None, One, Two };

// A row with one member of every kind of column.
struct Probe : TableBase {
    int ID = 0;
    uint8_t small = 0;
    uint16_t mid = 0;
    float f = 0;
    double d = 0;
    Kind kind = Kind::None;
    std::string text;
    int Key() const override { return ID; }
    static const TableColumns<Probe>& Columns() {
        // Built once, on the first call, and shared by later ones. Each entry ties a header name
        // to a member, so the order of columns in a table is free.
        static const TableColumns<Probe> c = {
            Column("ID", &Probe::ID),
            Column("small", &Probe::small),
            Column("mid", &Probe::mid),
            Column("f", &Probe::f),
            Column("d", &Probe::d),
            EnumColumn("kind", &Probe::kind, "Kind",
                       {{"None", Kind::None}, {"One", Kind::One}, {"Two", Kind::Two}}),
            Column("text", &Probe::text),
        };
        return c;
    }
};

std::vector<Sound> Sounds(const std::string& text) {
    auto rows = LoadLocalTable::ProcessText<Sound>(text, "Sound");
    // No table becomes an empty list, so a failed load shows up in the tests as a wrong row count.
    return rows ? *rows : std::vector<Sound>{};
}

class TableLoader : public ::testing::Test {
  protected:
    // Quiet mode does not keep lines from the capture: tests below still compare them after this
    // call.
    void SetUp() override { engine::Log::SetQuiet(true); }
    test::LogCapture errors;
};

TEST_F(TableLoader, EveryLineEndGivesTheSameRowsAndBlankLinesDoNotCount) {
    const std::string lf = "id\tname\tfile\nID\tName\tURL\n1\tclick\ta.wav\n2\t背景\tbg.ogg\n";
    const std::string variants[] = {
        "id\tname\tfile\r\nID\tName\tURL\r\n1\tclick\ta.wav\r\n2\t背景\tbg.ogg\r\n",
        "id\tname\tfile\rID\tName\tURL\r1\tclick\ta.wav\r2\t背景\tbg.ogg",
        "\n\nid\tname\tfile\n\r\nID\tName\tURL\n\n\n1\tclick\ta.wav\r\n\r\n2\t背景\tbg.ogg\n\n",
    };
    // The plain newline text sets the expectation. The variants use CRLF, a lone CR without a
    // final line end, and a mix with blank lines even before the titles.
    const auto expected = Sounds(lf);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[1].Name, "背景");
    EXPECT_EQ(expected[1].URL, "bg.ogg");
    for (const auto& v : variants) {
        const auto rows = Sounds(v);
        ASSERT_EQ(rows.size(), 2u);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].ID, expected[i].ID);
            EXPECT_EQ(rows[i].Name, expected[i].Name);
            EXPECT_EQ(rows[i].URL, expected[i].URL) << "no stray carriage return";
        }
    }
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(TableLoader, EmptyCellsKeepTheirPlaceAndShortRowsLeaveTheRestAtDefaults) {
    // The first row has an empty Name, and pop.wav must still land in URL. The second stops after
    // its ID. The third starts with a tab, so its ID stays 0 without a log line: an empty cell is
    // not a bad number.
    const auto rows = Sounds("t\nID\tName\tURL\n3\t\tpop.wav\n4\n\tonly name\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ID, 3);
    EXPECT_EQ(rows[0].Name, "");
    EXPECT_EQ(rows[0].URL, "pop.wav");
    EXPECT_EQ(rows[1].ID, 4);
    EXPECT_EQ(rows[1].URL, "");
    EXPECT_EQ(rows[2].ID, 0);
    EXPECT_EQ(rows[2].Name, "only name");
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(TableLoader, EmptyHeaderCellsAreDroppedBeforeTheColumnsAreCounted) {
    // The header shrinks to ID and Name, so Name takes the second cell, "first", and "second" lies
    // beyond the last column.
    const auto rows = Sounds("t\nID\t\tName\n1\tfirst\tsecond\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, "first");
}

TEST_F(TableLoader, UnknownColumnsAreSkippedWithoutAWord) {
    // Unlike an empty header cell, an unknown name keeps its place: "red" is passed over and Name
    // still reads the third cell.
    const auto rows = Sounds("t\nID\tColour\tName\tVolume\tURL\n8\tred\tding\t0.5\td.wav\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ID, 8);
    EXPECT_EQ(rows[0].Name, "ding");
    EXPECT_EQ(rows[0].URL, "d.wav");
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(TableLoader, QuotedSpreadsheetTextReadsAsThePlainText) {
    // The outer quotes go only if the cell both starts and ends with one and has at least two
    // characters; then each doubled quote becomes a single one. So "a""""b" loses its outer pair
    // and its four inner quotes become two, while a lone quote or an unclosed one stays as it is.
    const struct {
        const char* cell;
        const char* text;
    } cases[] = {
        {R"("Hello, ""friend""")", R"(Hello, "friend")"},
        {R"("""a""")", R"("a")"},
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("""")", R"(")"},
        {R"("a""""b")", R"(a""b)"},
        {R"(")", R"(")"},
        {R"(say "hi")", R"(say "hi")"},
        {R"("x)", R"("x)"},
        {R"("中文")", "中文"},
    };
    for (const auto& c : cases) {
        const auto rows = Sounds(std::string("t\nID\tName\n1\t") + c.cell + "\n");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Name, c.text) << c.cell;
    }
}

TEST_F(TableLoader, ABadCellIsLoggedWithItsRowAndColumnAndTheRowIsKept) {
    // Rows and columns in the messages count from 1, and blank lines are not counted. The titles
    // are row 1 and the names row 2, so abc is in row 3 and 300 in row 4 despite the blank line
    // between them.
    const auto rows = LoadLocalTable::ProcessText<Probe>(
        "titles\nID\tsmall\ttext\nabc\t3\tfirst\n\n2\t300\tsecond\r\n3\t4\tthird\n", "Probe");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].ID, 0);
    EXPECT_EQ((*rows)[0].small, 3) << "the other cells of the row still load";
    EXPECT_EQ((*rows)[0].text, "first");
    EXPECT_EQ((*rows)[1].ID, 2);
    // 300 does not fit in 8 bits; the member keeps its default and does not wrap to 300 - 256 =
    // 44.
    EXPECT_EQ((*rows)[1].small, 0);
    EXPECT_EQ((*rows)[2].small, 4);
    EXPECT_EQ(errors.lines, (std::vector<std::string>{
                                "表数据错误: Row=3 Column=1 Name=ID Want=int Get=abc",
                                "表数据错误: Row=4 Column=2 Name=small Want=uint8 Get=300",
                            }));
}

TEST_F(TableLoader, CellsConvertByTheMembersType) {
    // Here ok means that nothing is logged. Spaces around a number and one leading plus are
    // accepted, but not "+-1"; 1e400 is beyond the range of a double; an enum takes its number or
    // its name in exact case.
    const struct {
        const char* column;
        const char* cell;
        bool ok;
    } cases[] = {
        {"ID", " 7 ", true},         {"ID", "+5", true},       {"ID", "-3", true},     {"ID", "3.5", false},
        {"ID", "9999999999", false}, {"ID", "+-1", false},     {"small", "255", true}, {"small", "-1", false},
        {"mid", "65535", true},      {"mid", "65536", false},  {"f", "1.5", true},     {"f", "-2e3", true},
        {"f", "abc", false},         {"d", "1e400", false},    {"d", "0.25", true},    {"kind", "Two", true},
        {"kind", "1", true},         {"kind", "Three", false}, {"kind", "two", false}, {"text", "any", true},
    };
    for (const auto& c : cases) {
        errors.lines.clear();
        const auto rows =
            LoadLocalTable::ProcessText<Probe>(std::string("t\n") + c.column + "\n" + c.cell + "\n", "P");
        ASSERT_TRUE(rows);
        EXPECT_EQ(errors.lines.empty(), c.ok) << c.column << " <- '" << c.cell << "'";
    }
    // The loop above looks only at the log, so this row checks the values that the conversions
    // produce.
    const auto rows =
        LoadLocalTable::ProcessText<Probe>("t\nID\tf\td\tkind\tmid\n+5\t1.5\t0.25\tTwo\t65535\n", "P");
    ASSERT_TRUE(rows);
    const Probe& p = (*rows)[0];
    EXPECT_EQ(p.ID, 5);
    EXPECT_FLOAT_EQ(p.f, 1.5f);
    EXPECT_DOUBLE_EQ(p.d, 0.25);
    EXPECT_EQ(p.kind, Kind::Two);
    EXPECT_EQ(p.mid, 65535);
}

TEST_F(TableLoader, ATableWithoutDataLinesIsNoTable) {
    // The last text has six line ends but only two lines with content, one short of the three a
    // table needs.
    for (const char* text : {"", "titles\n", "titles\nID\tName\tURL\n", "titles\r\n\r\nID\tName\r\n\r\n"}) {
        errors.lines.clear();
        EXPECT_FALSE(LoadLocalTable::ProcessText<Sound>(text, "Sound")) << text;
        EXPECT_EQ(errors.lines,
                  std::vector<std::string>{"表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：Sound"});
    }
}

TEST_F(TableLoader, ATableNeedsAName) {
    EXPECT_FALSE(LoadLocalTable::ProcessTable<Sound>(""));
    // The exact list also shows that the call stops at the empty name, without a second message
    // about a table not found.
    EXPECT_EQ(errors.lines, std::vector<std::string>{"表名有问题"});
}

}  // namespace
}  // namespace pebblix
