/*
 * Pins down how label files are parsed, how placeholders are filled, and how MutilLge finds a
 * label in the current language. The parser and FormatText tests work on literal strings alone.
 * The MutilLge tests run on LocaleFixture, where files holds the text for each path, reads counts
 * how often a path was loaded, and saved or system sets the language. A lookup loads the language
 * when it is first needed, so tests fill these members before their first GetValue.
 */
#include <gtest/gtest.h>

#include "LocaleTestUtil.h"
#include "data/MutilLge.h"

namespace pebblix::test {
namespace {

// Only the key side of '=' is trimmed. The value begins right after the sign and runs to the end
// of the line, spaces included, because texts may need them.
TEST(LocaleParse, KeysAreTrimmedAndValuesKeptAsWritten) {
    const LocaleMap kv = ParseLocaleText(
        "  LABEL_A \t= lead space kept\n"
        "LABEL_B=a=b=c\n"
        "LABEL_C=trailing space \n"
        "LABEL_D=\n"
        "LABEL_E=  {0} of {1}");
    EXPECT_EQ(kv.at("LABEL_A"), " lead space kept");
    EXPECT_EQ(kv.at("LABEL_B"), "a=b=c");  // everything after the first '=' belongs to the value
    EXPECT_EQ(kv.at("LABEL_C"), "trailing space ");
    // An empty value is still an entry and not a bad line, which is why the size below is five.
    EXPECT_EQ(kv.at("LABEL_D"), "");
    EXPECT_EQ(kv.at("LABEL_E"), "  {0} of {1}");
    EXPECT_EQ(kv.size(), 5u);
}

TEST(LocaleParse, LineEndsBlankLinesAndByteOrderMark) {
    const LocaleMap expected{{"K1", "one"}, {"K2", "two"}, {"K3", "three"}};
    // Five spellings of the same three entries: each style of line end, blank lines holding spaces
    // or tabs, and a leading byte order mark, which would otherwise become part of the first key.
    // In that last literal the escape \xBF ends only because K is no hex digit; a key starting
    // with A to F would be read into it.
    for (std::string_view text : {
             "K1=one\nK2=two\nK3=three",
             "K1=one\r\nK2=two\r\nK3=three\r\n",
             "K1=one\rK2=two\rK3=three\r",
             "\n\nK1=one\n   \n\r\nK2=two\n\t\nK3=three\n\n",
             "\xEF\xBB\xBFK1=one\nK2=two\nK3=three\n",
         }) {
        EXPECT_EQ(ParseLocaleText(text), expected) << "text: " << text;
    }
}

TEST(LocaleParse, BadLinesAndRepeatsAreSkippedWithOneWarningEach) {
    engine::Log::SetQuiet(true);
    LocaleLog warnings(engine::LogType::Warning);
    const LocaleMap kv = ParseLocaleText(
        "K1=first\n"
        "no equals sign here\n"
        "=value without key\n"
        "   = also no key\n"
        "K1=second\n"
        "K2=x\n"
        "K2=y\n",
        "cfg/locales/Test");
    // The later value replaces the earlier one when a key is repeated.
    EXPECT_EQ(kv, (LocaleMap{{"K1", "second"}, {"K2", "y"}}));
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_NE(warnings.lines[0].find("cfg/locales/Test: 3 line(s)"), std::string::npos) << warnings.lines[0];
    EXPECT_NE(warnings.lines[0].find("first at line 2"), std::string::npos) << warnings.lines[0];
    EXPECT_NE(warnings.lines[1].find("2 repeated key(s)"), std::string::npos) << warnings.lines[1];
    EXPECT_NE(warnings.lines[1].find("K1"), std::string::npos) << warnings.lines[1];

    // Well-formed text with "\r\n" line ends must not count the gap between the two characters as
    // a bad line.
    LocaleLog quiet(engine::LogType::Warning);
    ParseLocaleText("A=1\r\nB=2\r\n");
    EXPECT_TRUE(quiet.lines.empty());
}

TEST(FormatText, FillsPlaceholdersLikeTheTablesExpect) {
    // Numbers in braces pick arguments by position, so their order and repetition are free.
    // Doubled braces give a single literal one, and anything that is not a plain number in braces
    // stays as written. "{10}" has to read as argument ten, not as argument one followed by a
    // zero.
    struct Case {
        std::string_view format;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"{0}You can receive {1} rewards{2}", {"👉", "3", "🎁"}, "👉You can receive 3 rewards🎁"},
        {"Remaining times: {0}", {"2", "/", "3"}, "Remaining times: 2"},  // extra arguments are ignored
        {"{1} before {0}, {0} again", {"a", "b"}, "b before a, a again"},
        {"Beyond {0} and {1}", {"5"}, "Beyond 5 and {1}"},  // a missing argument stays visible
        {"{{0}} is literal, {0} is not", {"x"}, "{0} is literal, x is not"},
        {"{x} {} {0 } {-1} {", {"v"}, "{x} {} {0 } {-1} {"},
        {"Hi!{0}Drag", {"\n"}, "Hi!\nDrag"},
        {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        {"", {"unused"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;

    // Arguments of mixed types are turned into text before they are filled in; 2.5 comes out
    // without trailing zeros.
    EXPECT_EQ(FormatText("{0}+{1}={2}", 1, 2L, 3u), "1+2=3");
    EXPECT_EQ(FormatText("{0} s", 2.5), "2.5 s");
    EXPECT_EQ(FormatText("[{0}][{1}]", std::string("str"), "chars"), "[str][chars]");
}

class MutilLgeTest : public LocaleFixture {};

TEST_F(MutilLgeTest, ReadsTheCurrentLanguageAndReloadsAfterAChange) {
    files["cfg/locales/English"] = "LABEL_CLAIM=Claim\nLABEL_CLAIM_X=Claim x{0}\n";
    files["cfg/locales/French"] = "LABEL_CLAIM=Récupérer\nLABEL_CLAIM_X=Récupérer x{0}\n";

    // Nothing is loaded before the first lookup, so no language is current yet.
    EXPECT_TRUE(MutilLge::KEY().empty());
    EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM"), "Claim");
    EXPECT_EQ(MutilLge::KEY(), "English");

    LanguageState::Instance().SetLanguage("French");
    EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM"), "Récupérer");
    EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM_X"), "Récupérer x{0}");
    EXPECT_EQ(MutilLge::KEY(), "French");
    // Two French lookups were made above but the file was read once.
    EXPECT_EQ(reads["cfg/locales/French"], 1);  // held until the language changes

    LanguageState::Instance().SetLanguage("English");
    EXPECT_EQ(MutilLge::GetValue("LABEL_CLAIM"), "Claim");
    // Going back to English reads its file a second time, since only the current language's labels
    // are held.
    EXPECT_EQ(reads["cfg/locales/English"], 2);
}

TEST_F(MutilLgeTest, AKeyMissingFromTheLanguageComesFromEnglishThenIsTheKey) {
    files["cfg/locales/English"] = "LABEL_A=English A\nLABEL_B=English B\n";
    files["cfg/locales/Korean"] = "LABEL_A=한국어 A\n";
    system = "Korean";
    LocaleLog errors;

    EXPECT_EQ(MutilLge::GetValue("LABEL_A"), "한국어 A");
    // Korean is loaded but lacks LABEL_B, so the English file answers. LABEL_NOWHERE is in neither
    // file and comes back as the key itself, which keeps the gap visible on screen.
    EXPECT_EQ(MutilLge::GetValue("LABEL_B"), "English B");
    EXPECT_EQ(MutilLge::GetValue("LABEL_B"), "English B");
    EXPECT_EQ(MutilLge::GetValue("LABEL_NOWHERE"), "LABEL_NOWHERE");
    // Find looks in the current language only. It gives null for LABEL_B although English has it,
    // where GetValue falls back.
    EXPECT_EQ(MutilLge::Find("LABEL_B"), nullptr);
    ASSERT_NE(MutilLge::Find("LABEL_A"), nullptr);
    EXPECT_EQ(*MutilLge::Find("LABEL_A"), "한국어 A");

    // each gap is reported once, not at every lookup
    EXPECT_EQ(errors.Count("没查到：LABEL_B"), 1u);
    EXPECT_EQ(errors.Count("没查到：LABEL_NOWHERE"), 1u);
    // Four GetValue calls and three Find calls leave two lines, one for each key that had a gap.
    EXPECT_EQ(errors.lines.size(), 2u);
}

TEST_F(MutilLgeTest, AMissingOrEmptyFileIsLoggedOnceAndEnglishIsUsed) {
    files["cfg/locales/English"] = "LABEL_A=English A\n";
    for (std::string_view broken : {"missing", "empty", "no entries"}) {
        SCOPED_TRACE(broken);
        // Clears what the round before put there; for "missing" nothing is added again, so the
        // path has no entry at all.
        files.erase("cfg/locales/Spanish");
        if (broken == "empty") files["cfg/locales/Spanish"] = "";
        if (broken == "no entries") files["cfg/locales/Spanish"] = "just some words\n\n";
        // Makes the next lookup load afresh. Without it a later round could answer from what the
        // round before had loaded, and its own broken file would go unnoticed.
        MutilLge::Reload();
        saved = "Spanish";
        LocaleLog errors;

        EXPECT_EQ(MutilLge::GetValue("LABEL_A"), "English A");
        EXPECT_EQ(MutilLge::GetValue("LABEL_A"), "English A");
        EXPECT_EQ(MutilLge::GetValue("LABEL_GONE"), "LABEL_GONE");
        EXPECT_EQ(errors.Count("cfg/locales/Spanish"), 1u);
        EXPECT_EQ(errors.Count("没查到：LABEL_GONE"), 1u);
        // One line for the unusable file and one for LABEL_GONE. LABEL_A is not reported as a gap,
        // because English stands in for the whole file.
        EXPECT_EQ(errors.lines.size(), 2u);
    }
}

TEST_F(MutilLgeTest, NoFilesAtAllStillGiveTheKeys) {
    saved = "Japanese";
    LocaleLog errors;
    EXPECT_EQ(MutilLge::GetValue("LABEL_HI"), "LABEL_HI");
    EXPECT_EQ(errors.Count("cfg/locales/Japanese"), 1u);
    // The fallback file is reported too, so a player's log names both paths that were tried.
    EXPECT_EQ(errors.Count("cfg/locales/English"), 1u);

    // without any loader and without an app there is nothing to read, and nothing breaks
    MutilLge::SetLoader(nullptr);
    EXPECT_EQ(MutilLge::GetValue("LABEL_HI"), "LABEL_HI");
}

TEST_F(MutilLgeTest, LocalizedSettersOnATextObject) {
    files["cfg/locales/English"] =
        "LABEL_FREE_COINS=Free Coins\nLABEL_WATCH_VIDEO=Watch a video to get {0} coins!\n"
        "LABEL_HI=Hi!{0}Drag the block\n";
    FakeText label;

    SetMText(label, "LABEL_FREE_COINS");
    EXPECT_EQ(label.text, "Free Coins");
    SetMText(label, "");
    EXPECT_EQ(label.text, "");  // an empty value is set as it is, no lookup
    // Setting an empty value still calls the setter; the second call is what clears the old text.
    EXPECT_EQ(label.sets, 2);

    MTextFormat(label, "LABEL_WATCH_VIDEO", 80);
    EXPECT_EQ(label.text, "Watch a video to get 80 coins!");
    MTextFormat(label, "LABEL_HI", "\n");
    EXPECT_EQ(label.text, "Hi!\nDrag the block");
    const std::vector<std::string> args{"95"};
    // A span is taken as the list of arguments itself, so "95" fills {0}. This is the form for
    // arguments gathered at run time.
    MTextFormat(label, "LABEL_WATCH_VIDEO", std::span<const std::string>(args));
    EXPECT_EQ(label.text, "Watch a video to get 95 coins!");
    // An empty label gives empty text and the argument has no effect.
    MTextFormat(label, "", 1);
    EXPECT_EQ(label.text, "");
}

}  // namespace
}  // namespace pebblix::test
