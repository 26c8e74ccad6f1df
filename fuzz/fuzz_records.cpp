// The player's stored records: the JSON lists and maps and the integers read at start-up, as a
// damaged or hand-edited save would hold them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/MyData.h"
#include "data/PrefsCacheMgr.h"
#include "data/Serialization.h"
#include "engine/log.h"
#include "engine/store.h"
#include "link/catalogue/ImgMgr.h"

using namespace pebblix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fields separated by NUL bytes; the first few are texts, then 4-byte integers.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < 6)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(6);
    Serialization<int>::FromJson(parts[0]);
    Serialization<uint16_t, uint8_t>::FromJson(parts[0]);
    Serialization<std::string, int>::FromJson(parts[1]);

    engine::KeyValueStore store("");
    store.SetString("_StarLv", parts[0]);
    store.SetString("LvStatus", parts[1]);
    store.SetString("BgStatus", parts[2]);
    store.SetString("LvClose", parts[3]);
    store.SetString("MyDataCoinNum", parts[4]);  // a number stored as text
    const char* ints[] = {"MyDataSound", "MyDataMusic", "Bom_Num", "_CurBox",
                          "LLKMaxNum",   "_SelectBg",   "Tip_Num"};
    const std::string& raw = parts[5];
    for (size_t k = 0; k < std::size(ints) && (k + 1) * 4 <= raw.size(); ++k) {
        int32_t v = 0;
        std::memcpy(&v, raw.data() + k * 4, 4);
        store.SetInt(ints[k], v);
    }
    {
        PrefsCacheMgr cache(&store);
        cache.Awake();
        MyData::Load();
        MyData::AddBox();
        MyData::SetCoin(INT32_MAX);
        MyData::OverGame(3, static_cast<int>(raw.size()));
        ImgMgr::InitMaxLv();
        ImgMgr::Open();
        if (MyData::GetSumStar() < 0 || MyData::CurBox() < 0 || ImgMgr::MaxLv() < 1) __builtin_trap();
        cache.Flush();
    }
    MyData::StarLv_.clear();
    return 0;
}
