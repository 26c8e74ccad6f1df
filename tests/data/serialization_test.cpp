/*
 * Pins the JSON that Serialization writes for lists and dictionaries, and how it is read back. A
 * list is stored under "target", a dictionary as two parallel arrays, "keys" and "values", paired
 * by position. The tests go from exact output through round trips to damaged text, for which
 * FromJson returns no value and logs one line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/DataTestEnv.h"
#include "data/Serialization.h"

namespace pebblix {
namespace {

struct Record {
    int id = 0;
    bool done = false;
    // nlohmann::json finds these two friends by argument-dependent lookup, which is what lets a
    // plain struct be a dictionary value.
    friend void to_json(nlohmann::json& j, const Record& r) { j = {{"id", r.id}, {"done", r.done}}; }
    friend void from_json(const nlohmann::json& j, Record& r) {
        // value() falls back to the given default when a field is absent, so an empty object reads
        // as id 0 and not done.
        r.id = j.value("id", 0);
        r.done = j.value("done", false);
    }
};

TEST(Serialization, WritesTheStoredShapes) {
    EXPECT_EQ(Serialization<int>({3, 1, 2}).ToJson(), R"({"target":[3,1,2]})");
    EXPECT_EQ(Serialization<std::string>().ToJson(), R"({"target":[]})");
    // The pairs come out in key order, so 7 is written after 5 and its value 1 moves with it. The
    // uint8_t values must appear as numbers, not characters.
    EXPECT_EQ((Serialization<uint16_t, uint8_t>({{7, 1}, {5, 3}}).ToJson()),
              R"({"keys":[5,7],"values":[3,1]})");
    EXPECT_EQ((Serialization<int, int>().ToJson()), R"({"keys":[],"values":[]})");
    // The JSON object sorts its names, hence "done" before "id" although to_json lists them the
    // other way round.
    EXPECT_EQ((Serialization<int, Record>({{4, {9, true}}}).ToJson()),
              R"({"keys":[4],"values":[{"done":true,"id":9}]})");
}

TEST(Serialization, ReadsBackWhatItWrote) {
    const std::map<int, Record> tasks = {{1, {1, false}}, {20, {20, true}}};
    auto back = Serialization<int, Record>::FromJson(Serialization<int, Record>(tasks).ToJson());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->ToDictionary().size(), 2u);
    EXPECT_TRUE(back->ToDictionary().at(20).done);
    EXPECT_EQ(back->keys, (std::vector<int>{1, 20}));

    auto list = Serialization<std::string>::FromJson(Serialization<std::string>({"a", "ü"}).ToJson());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ToList(), (std::vector<std::string>{"a", "ü"}));
}

TEST(Serialization, PairsBeyondTheShorterListAreDroppedAndAMissingListIsEmpty) {
    auto d = Serialization<int, int>::FromJson(R"({"keys":[1,2,3],"values":[9,8]})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ToDictionary(), (std::map<int, int>{{1, 9}, {2, 8}}));

    auto e = Serialization<int, int>::FromJson(R"({"values":[1]})");
    ASSERT_TRUE(e);
    // One value without a key makes zero pairs, which is an empty dictionary and not a failed
    // read.
    EXPECT_TRUE(e->ToDictionary().empty());

    auto twice = Serialization<int, int>::FromJson(R"({"keys":[4,4],"values":[1,2]})");
    ASSERT_TRUE(twice);
    // Pairs are applied in order, so 4 is first 1 and then overwritten with 2.
    EXPECT_EQ(twice->ToDictionary(), (std::map<int, int>{{4, 2}}));
}

TEST(Serialization, UnreadableTextIsOneLogLineAndNoValue) {
    engine::Log::SetQuiet(true);
    // Numbers that do not fit an int are unreadable too, not converted into undefined values.
    const char* bad[] = {"",
                         "{",
                         "null",
                         R"({"target":{}})",
                         R"({"target":[1,"x"]})",
                         "[]",
                         R"({"target":[0,8.8e19]})",
                         R"({"target":[2147483648]})",
                         R"({"target":[-1e300]})"};
    for (const char* text : bad) {
        // A new capture for each text, so the count below belongs to one parse. 2147483648 is in
        // the list because it is one more than the largest 32-bit int.
        test::LogCapture errors;
        EXPECT_FALSE(Serialization<int>::FromJson(text, "BgStatus")) << text;
        ASSERT_EQ(errors.lines.size(), 1u) << text;
        EXPECT_NE(errors.lines[0].find("BgStatus"), std::string::npos);
    }
}

TEST(Serialization, KeysAndValuesMustFitTheirTypes) {
    engine::Log::SetQuiet(true);
    // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464, a valid but different key.
    EXPECT_FALSE((Serialization<uint16_t, uint8_t>::FromJson(R"({"keys":[70000],"values":[1]})")))
        << "a wrapped 16-bit key would name another record";
    EXPECT_FALSE((Serialization<uint16_t, uint8_t>::FromJson(R"({"keys":[1],"values":[-1]})")));
    auto ok = Serialization<uint16_t, uint8_t>::FromJson(R"({"keys":[65535,0],"values":[255,3]})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->target.at(65535), 255);
}

TEST(Serialization, TextThatIsNotUtf8IsWrittenNotThrown) {
    // The byte 0xff never occurs in UTF-8, and the JSON library's default dump throws on it. The
    // test asks only that the result can be parsed, not that the byte survives.
    const std::string broken = "ok\xff";
    std::string json;
    EXPECT_NO_THROW(json = Serialization<std::string>({broken}).ToJson());
    EXPECT_TRUE(Serialization<std::string>::FromJson(json));
}

}  // namespace
}  // namespace pebblix
